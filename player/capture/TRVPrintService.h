#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

// The printing service as the frame printer uses it: where the print dialog sends its output,
// the printers, what a printer accepts, and printing a file.
class TRVPrintService
{
public:
    enum class DestinationType { Printer, File, Preview };
    using Options = QList<QPair<QString, QString>>;

    struct Destination
    {
        QString name;
        bool isDefault = false;
    };

    virtual ~TRVPrintService() = default;

    virtual QList<Destination> destinations() = 0;
    // Where the print session of `session` goes; nullopt when that cannot be told.
    virtual std::optional<DestinationType> destinationType(const QPrinter &session) = 0;
    // The printer the session prints on; 0 when found, else the service's error code.
    virtual int currentPrinter(const QPrinter &session, QString *name) = 0;
    // The MIME types the printer accepts; nullopt when it cannot be asked.
    virtual std::optional<QStringList> acceptedMimeTypes(const QString &printer) = 0;
    // Sends one file of the given MIME type; 0 when the job was queued (its id in *jobId), else
    // the service's error code (and its text in *errorText).
    virtual int printFile(const QString &printer, const QString &filePath, const QString &mimeType,
        const QString &title, const Options &options, int *jobId = nullptr, QString *errorText = nullptr)
        = 0;
};
