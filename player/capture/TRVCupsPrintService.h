#pragma once

#include "TRVPrintService.h"

// TRVPrintService on CUPS. It talks to the server libcups is set to: CUPS_SERVER in the
// environment, the client configuration, or the one given here (cupsSetServer, for this thread).
class TRVCupsPrintService : public TRVPrintService
{
public:
    // An empty server keeps libcups' own choice.
    explicit TRVCupsPrintService(const QString &server = QString());

    QList<Destination> destinations() override;
    std::optional<DestinationType> destinationType(const QPrinter &session) override;
    int currentPrinter(const QPrinter &session, QString *name) override;
    std::optional<QStringList> acceptedMimeTypes(const QString &printer) override;
    int printFile(const QString &printer, const QString &filePath, const QString &mimeType,
        const QString &title, const Options &options, int *jobId = nullptr,
        QString *errorText = nullptr) override;

private:
    QString printerUri(const QString &printer);
};
