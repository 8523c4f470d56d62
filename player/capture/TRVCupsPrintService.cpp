/*
 * Lists printers, finds out what they accept and sends files to them through libcups. Printers are
 * named by "name/instance" strings: destinations() builds them, namedDest() splits them for a
 * lookup, and printFile() passes on the queue part. acceptedMimeTypes() goes through printerUri(),
 * because an IPP request is addressed by URI. Methods that return an int give 0 for success and a
 * CUPS status otherwise, chosen by lastErrorOr().
 */
#include "TRVCupsPrintService.h"

#include <QFile>
#include <QPrinter>

#include <cups/cups.h>

#include <memory>

namespace {

struct DestsDeleter
{
    // cupsFreeDests needs the length of the array, so the deleter carries it: the full count for a
    // list, 1 for a single looked-up destination.
    int count = 0;
    void operator()(cups_dest_t *dests) const { cupsFreeDests(count, dests); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestsDeleter>;

struct IppDeleter
{
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// "name/instance" as lpoptions and the print dialog write it.
DestPtr namedDest(const QString &printer)
{
    const int slash = printer.indexOf(QLatin1Char('/'));
    const QByteArray name = (slash < 0 ? printer : printer.left(slash)).toUtf8();
    const QByteArray instance = slash < 0 ? QByteArray() : printer.mid(slash + 1).toUtf8();
    // "office/duplex" asks for queue "office" with instance "duplex"; plain "office" passes a null
    // instance, which means the queue itself.
    cups_dest_t *dest = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
    return DestPtr(dest, DestsDeleter { 1 });
}

int lastErrorOr(int fallback)
{
    const int error = cupsLastError();
    // Statuses up to this one are kinds of success. Passing one on after a failed call could
    // return 0, which callers read as success, so the fallback takes its place.
    return error > IPP_STATUS_OK_EVENTS_COMPLETE ? error : fallback;
}

} // namespace

TRVCupsPrintService::TRVCupsPrintService(const QString &server)
{
    if (!server.isEmpty())
        cupsSetServer(server.toUtf8().constData());
}

QList<TRVPrintService::Destination> TRVCupsPrintService::destinations()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Takes ownership before the loop, so the array is freed on return; the names are copied into
    // QStrings by then.
    const DestPtr owner(dests, DestsDeleter { count });
    QList<Destination> list;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf8(dests[i].name);
        if (dests[i].instance)
            name += QLatin1Char('/') + QString::fromUtf8(dests[i].instance);
        list.append({ name, dests[i].is_default != 0 });
    }
    return list;
}

std::optional<TRVPrintService::DestinationType> TRVCupsPrintService::destinationType(const QPrinter &session)
{
    // Tested before the printer name, since a session that writes to a file may still name a
    // printer.
    if (session.outputFormat() == QPrinter::PdfFormat || !session.outputFileName().isEmpty())
        return DestinationType::File;
    if (session.printerName().isEmpty())
        return std::nullopt;
    return DestinationType::Printer;
}

int TRVCupsPrintService::currentPrinter(const QPrinter &session, QString *name)
{
    const QString printer = session.printerName();
    if (printer.isEmpty())
        return IPP_STATUS_ERROR_NOT_FOUND;
    // The lookup proves that the queue still exists; *name is written only after it succeeds.
    if (!namedDest(printer))
        return lastErrorOr(IPP_STATUS_ERROR_NOT_FOUND);
    if (name)
        *name = printer;
    return 0;
}

QString TRVCupsPrintService::printerUri(const QString &printer)
{
    const DestPtr dest = namedDest(printer);
    if (!dest)
        return {};
    if (const char *uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options))
        return QString::fromUtf8(uri);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
        "/printers/%s", dest->name);
    return QString::fromUtf8(uri);
}

// nullopt means the formats are unknown (no such printer, a failed request or no such attribute),
// which callers can tell apart from a list.
std::optional<QStringList> TRVCupsPrintService::acceptedMimeTypes(const QString &printer)
{
    const QByteArray uri = printerUri(printer).toUtf8();
    if (uri.isEmpty())
        return std::nullopt;

    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    // The target URI has to follow the charset and language that ippNewRequest puts first, so it
    // is added before the other attributes.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = { "document-format-supported" };
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    const IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")); // frees the request
    // A server can answer and still refuse, so a response alone does not prove success.
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return std::nullopt;

    ipp_attribute_t *formats
        = ippFindAttribute(response.get(), "document-format-supported", IPP_TAG_MIMETYPE);
    if (!formats)
        return std::nullopt;
    QStringList types;
    for (int i = 0; i < ippGetCount(formats); ++i)
        types.append(QString::fromUtf8(ippGetString(formats, i, nullptr)));
    return types;
}

int TRVCupsPrintService::printFile(const QString &printer, const QString &filePath, const QString &mimeType,
    const QString &title, const Options &options, int *jobId, QString *errorText)
{
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    // cupsAddOption may move the array and returns its new length, so both are carried along. It
    // replaces an option of the same name, so mimeType below overrides a "document-format" among
    // the options.
    for (const auto &option : options)
        count = cupsAddOption(
            option.first.toUtf8().constData(), option.second.toUtf8().constData(), count, &cupsOptions);
    // cupsPrintFile2 sends the document as this format instead of letting the server guess.
    if (!mimeType.isEmpty())
        count = cupsAddOption("document-format", mimeType.toUtf8().constData(), count, &cupsOptions);

    const int slash = printer.indexOf(QLatin1Char('/'));
    const QByteArray name = (slash < 0 ? printer : printer.left(slash)).toUtf8();
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(),
        QFile::encodeName(filePath).constData(), title.toUtf8().constData(), count, cupsOptions);
    cupsFreeOptions(count, cupsOptions);
    // Set on failure too, where cupsPrintFile2 gives 0 as the job number.
    if (jobId)
        *jobId = job;
    if (job > 0)
        return 0;
    if (errorText)
        *errorText = QString::fromUtf8(cupsLastErrorString());
    return lastErrorOr(IPP_STATUS_ERROR_INTERNAL);
}
