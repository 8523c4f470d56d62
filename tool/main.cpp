/*
 * Starts the tool and picks the command by its first word. "compose" leaves early for its module,
 * before an application object exists; any other word is looked up in one table that drives both
 * the dispatch and the usage text, so a new row serves both. The status of the command then passes
 * through toolFinish, which flushes stdout and can still turn success into failure.
 */
#include "ComposeModule.h"
#include "ToolCommands.h"

#include "TRVTexts.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The rows of the table fill these fields by position, so their order matters.
struct Command
{
    const char *name;
    int (*run)(const QStringList &);
    const char *usage;
    // The command answers --help itself, with more than its usage line.
    bool ownHelp = false;
};

// Never reached: main hands "compose" to its module before the Core application is made.
int runComposeElsewhere(const QStringList &)
{
    // The row for compose is there for its usage line; this function only fills its place in the
    // table.
    return 2;
}

// The usage text lists the rows in this order. A row without the final true has its --help
// answered by dispatch, so its function is not run for it.
const Command kCommands[] = {
    { "scan", runScanCommand, "scan [--damaged] DIR", true },
    { "demo-card", runDemoCardCommand, "demo-card DIR [--force]" },
    { "telemetry", runTelemetryCommand, "telemetry [--raw] FILE" },
    { "bytesize", runByteSizeCommand, "bytesize N..." },
    { "volumes", runVolumesCommand, "volumes" },
    { "card", runCardCommand, "card" },
    { "records", runRecordsCommand, "records FILE [--type obd|drv]", true },
    { "config", runConfigCommand,
        "config show FILE | defaults [--force] OUT | set [--raw] [--force] FILE name=value... | verify "
        "FILE" },
    { "format", runFormatCommand, "format TARGET [--yes] [--force]", true },
    { "timeset", runTimesetCommand, "timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS] [--force]" },
    { "export", runExportCommand,
        "export [--force] [--zone +HH:MM|local] --gpx OUT FILE... | --kml OUT FILE...", true },
    { "clip", runClipCommand,
        "clip SOURCE --from 'YYYY-MM-DD HH:MM:SS' --to 'YYYY-MM-DD HH:MM:SS' [--channel C] [--mode M] OUTDIR"
        " | clip --verify OUTDIR",
        true },
    { "compose", runComposeElsewhere,
        "compose SOURCE --from 'YYYY-MM-DD HH:MM:SS' --to 'YYYY-MM-DD HH:MM:SS' OUT.mp4 [--layout "
        "pip|side|front]"
        " [--size WxH] [--no-caption]",
        true },
    { "repair", runRepairCommand, "repair DAMAGED OUT [--reference FILE]", true },
    { "backup", runBackupCommand, "backup SOURCE LIBRARY [--rehash]", true },
    { "library", runLibraryCommand,
        "library search LIBRARY [--from DAY] [--to DAY] [--impacts] [--near LAT,LON [--radius M]] | reindex "
        "LIBRARY",
        true },
};

// The printer is a parameter because the same text is an answer on stdout when asked for and a
// message on stderr after a mistake.
void printUsage(void (*print)(const QString &))
{
    print(QStringLiteral(
        "usage: torva-tool COMMAND [ARGS]   (-- ends a command's options; --help shows its usage)"));
    for (const Command &command : kCommands)
        print(QStringLiteral("  torva-tool ") + QLatin1String(command.usage));
}

int usage()
{
    printUsage(toolErr);
    return 2;
}

int dispatch(QStringList args)
{
    if (args.isEmpty())
        return usage();
    // Taken off the list, which is this function's own copy, so the command sees only its own
    // arguments. The check above matters: takeFirst needs a list that is not empty.
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(toolOut);
        return 0;
    }
    for (const Command &command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        // Only words before "--" count: "bytesize -- --help" runs the command with "--help" as an
        // operand.
        if (!command.ownHelp && asksForHelp(args)) {
            toolOut(QStringLiteral("usage: torva-tool ") + QLatin1String(command.usage));
            return 0;
        }
        return command.run(args);
    }
    // An unknown command is treated like none at all: usage on stderr and status 2.
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first, before anything can open a file: with stdout closed at start, the next file
    // opened could get number 1 and receive the command's output.
    toolGuardStandardDescriptors();
    // Compared on the raw argv, since the choice must fall before QCoreApplication is made: Qt
    // allows only one application object at a time.
    if (argc > 1 && std::strcmp(argv[1], "compose") == 0)
        return runComposeModule(&argc, argv);
    QCoreApplication app(argc, argv);
    // Qt builds its default settings and data paths from these two names, so changing either moves
    // the places that code relying on them looks in.
    QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
    QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    // Messages that come from the shared code are text keys; show their texts.
    installTexts(QStringLiteral("en"));
    // Whatever the command, output that did not all get out is a failure.
    return toolFinish(dispatch(toolArguments(argc, argv)));
}
