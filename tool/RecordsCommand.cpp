/*
 * Prints a drive-record file as CSV on the tool's output, batch by batch. The type, given or taken
 * from the extension, picks one of two instances of the same template, whose Kind supplies the
 * record layout, the column titles and the extension. The texts table must be loaded before the
 * titles are fetched. Reader state is checked both before the first line and after the last batch,
 * since reading can fail midway.
 */
#include "DriveRecordCsv.h"
#include "DriveRecordFile.h"
#include "DriveRecordKinds.h"
#include "TRVTexts.h"
#include "ToolCommands.h"

#include <QFileInfo>

namespace {

// Two names for the same status 1, so that each return tells its cause.
constexpr int kNotRecordFile = 1;
constexpr int kOutputFailed = 1;
constexpr int kBadInput = 2;

const char kUsage[] = "usage: torva-tool records FILE [--type obd|drv]\n"
                      "Prints the records of an OBD (.obd) or flash-data (.drv) file as the viewer's CSV\n"
                      "export, with English column titles. The type comes from the extension unless given.\n"
                      "Only a regular file is read. A file that ends before the count of its header\n"
                      "gives its whole records, with a warning on stderr.\n"
                      "Exit status: 0 done; 1 not a drive-record file (shorter than its header), or the\n"
                      "output cannot be written; 2 the file cannot be opened or read, is not a regular\n"
                      "file, or the type is unknown.";

struct Arguments
{
    QString path;
    QString type;
    bool help = false;
    // Stays false on the early returns of parse, which makes the caller print the usage.
    bool ok = false;
};

Arguments parse(const QStringList &args)
{
    Arguments parsed;
    QStringList files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            parsed.help = true;
        } else if (options && arg == QLatin1String("--type")) {
            // A --type at the end has no value; ok is still false here.
            if (++i >= args.size())
                return parsed;
            parsed.type = args.at(i);
        } else if (options && arg.startsWith(QLatin1String("--type="))) {
            // Skips the 7 characters of "--type=", so "--type=drv" gives "drv".
            parsed.type = arg.mid(7);
        } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            toolErr(QStringLiteral("unknown option: ") + arg);
            return parsed;
        } else {
            files << arg;
        }
    }
    if (files.size() == 1)
        parsed.path = files.first();
    // Help is valid without a file; otherwise exactly one is needed.
    parsed.ok = parsed.help || files.size() == 1;
    return parsed;
}

template <typename Kind> int printRecords(const QString &path)
{
    using Reader = DriveRecordReader<typename Kind::Record>;
    // Read and written a batch at a time: what is held stays small whatever the file's size.
    Reader reader(path);
    // Both refusals come before the titles are written, so a file that is refused here leaves no
    // CSV header behind.
    if (reader.status() == Reader::CannotOpen) {
        toolErr(QStringLiteral("cannot open %1: %2").arg(path, reader.error()));
        return kBadInput;
    }
    if (reader.status() == Reader::TooShort) {
        toolErr(QStringLiteral("not a drive-record file (shorter than its header): ") + path);
        return kNotRecordFile;
    }
    const QStringList titles = driveRecordColumnTitles<Kind>();
    CsvBuffer out(toolWrite);
    out.line(titles);
    qint64 row = 0;
    // Ends on an empty batch, which means the end or a read failure, or on a failed write. The
    // checks after the loop tell these apart.
    for (;;) {
        const std::vector<typename Kind::Record> &batch = reader.next();
        if (batch.empty()
            || !writeDriveRecordCsvRows<Kind>(out, int(titles.size()), batch.data(), batch.size(), row))
            break;
        // Each batch is given the number of its first row: with batches of 500 records the calls
        // get 0, 500, 1000.
        row += qint64(batch.size());
    }
    // A failed write has been told where it happened.
    if (!out.flush())
        return kOutputFailed;
    // The reader uses the same status for a failure while reading. Rows read before it are already
    // written.
    if (reader.status() == Reader::CannotOpen) {
        toolErr(QStringLiteral("cannot read %1: %2").arg(path, reader.error()));
        return kBadInput;
    }
    // A short file is a warning and still ends with 0, because its whole records were printed.
    if (reader.endedShort()) {
        // The rows are all that the file holds whole; say that it holds fewer than its header counts.
        QString message = QStringLiteral("warning: %1 ends after %2 of the %3 records its header counts")
                              .arg(path)
                              .arg(reader.recordsRead())
                              .arg(reader.headerCount());
        if (reader.cutBytes() > 0)
            message += QStringLiteral("; the %1 bytes of a last record cut short are left out")
                           .arg(reader.cutBytes());
        toolErr(message);
    }
    return 0;
}

} // namespace

int runRecordsCommand(const QStringList &args)
{
    const Arguments parsed = parse(args);
    if (parsed.help) {
        toolOut(QLatin1String(kUsage));
        return 0;
    }
    if (!parsed.ok) {
        toolErr(QLatin1String(kUsage));
        return kBadInput;
    }
    // A null type means that --type was not given. For TRIP.OBD the suffix is "OBD", which the
    // lowering below turns into "obd".
    const QString given = parsed.type.isNull() ? QFileInfo(parsed.path).suffix() : parsed.type;
    // "OBD", "Drv": the type as the camera's extensions, in any case.
    const QString type = given.toLower();
    // The titles are the English table's, whatever the user's language.
    installTexts(QStringLiteral("en"));
    if (type == QLatin1String(ObdRecordKind::kExtension))
        return printRecords<ObdRecordKind>(parsed.path);
    if (type == QLatin1String(FlashRecordKind::kExtension))
        return printRecords<FlashRecordKind>(parsed.path);
    // Shows the type as it was typed or found, not the lowered form.
    toolErr(QStringLiteral("unknown record type \"%1\" (use --type obd or --type drv): %2")
                .arg(given, parsed.path));
    return kBadInput;
}
