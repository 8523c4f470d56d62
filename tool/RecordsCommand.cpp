#include "DriveRecordCsv.h"
#include "DriveRecordFile.h"
#include "DriveRecordKinds.h"
#include "TRVTexts.h"
#include "ToolCommands.h"

#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kNotRecordFile = 1;
constexpr int kBadInput = 2;

const char kUsage[] = "usage: torva-tool records FILE [--type obd|drv]\n"
                      "Prints the records of an OBD (.obd) or flash-data (.drv) file as the viewer's CSV\n"
                      "export, with English column titles. The type comes from the extension unless given.\n"
                      "Exit status: 0 done; 1 not a drive-record file (shorter than its header);\n"
                      "2 the file cannot be opened, or the type is unknown.";

struct Arguments
{
    QString path;
    QString type;
    bool help = false;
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
            if (++i >= args.size())
                return parsed;
            parsed.type = args.at(i);
        } else if (options && arg.startsWith(QLatin1String("--type="))) {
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
    parsed.ok = parsed.help || files.size() == 1;
    return parsed;
}

bool writeStdout(const char *data, std::size_t size)
{
    return std::fwrite(data, 1, size, stdout) == size;
}

template <typename Kind> int printRecords(const QString &path)
{
    const DriveRecordFile<typename Kind::Record> file = readDriveRecordFile<typename Kind::Record>(path);
    if (file.status == DriveRecordFile<typename Kind::Record>::CannotOpen) {
        toolErr(QStringLiteral("cannot open %1: %2").arg(path, file.error));
        return kBadInput;
    }
    if (file.status == DriveRecordFile<typename Kind::Record>::TooShort) {
        toolErr(QStringLiteral("not a drive-record file (shorter than its header): ") + path);
        return kNotRecordFile;
    }
    if (!writeDriveRecordCsv<Kind>(driveRecordColumnTitles<Kind>(), file.records, writeStdout)
        || std::fflush(stdout) != 0) {
        toolErr(QStringLiteral("cannot write the records"));
        return kBadInput;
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
    const QString type = parsed.type.isNull() ? QFileInfo(parsed.path).suffix().toLower() : parsed.type;
    // The titles are the English table's, whatever the user's language.
    installTexts(QStringLiteral("en"));
    if (type == QLatin1String(ObdRecordKind::kExtension))
        return printRecords<ObdRecordKind>(parsed.path);
    if (type == QLatin1String(FlashRecordKind::kExtension))
        return printRecords<FlashRecordKind>(parsed.path);
    toolErr(QStringLiteral("unknown record type \"%1\" (use --type obd or --type drv): %2")
                .arg(type, parsed.path));
    return kBadInput;
}
