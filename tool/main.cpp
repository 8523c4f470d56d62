#include "ToolCommands.h"

#include "TRVTexts.h"

#include <QCoreApplication>

#include <cstring>

namespace {

struct Command
{
    const char *name;
    int (*run)(const QStringList &);
    const char *usage;
};

const Command kCommands[] = {
    { "scan", runScanCommand, "scan DIR" },
    { "demo-card", runDemoCardCommand, "demo-card DIR [--force]" },
    { "telemetry", runTelemetryCommand, "telemetry [--raw] FILE" },
    { "bytesize", runByteSizeCommand, "bytesize N..." },
    { "volumes", runVolumesCommand, "volumes" },
    { "card", runCardCommand, "card" },
    { "records", runRecordsCommand, "records FILE [--type obd|drv]" },
    { "config", runConfigCommand,
      "config show FILE | defaults OUT | set [--raw] FILE name=value... | verify FILE" },
    { "format", runFormatCommand, "format TARGET [--yes] [--force]" },
    { "timeset", runTimesetCommand, "timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS]" },
    { "export", runExportCommand, "export --gpx OUT FILE... | --kml OUT FILE..." },
};

void printUsage(void (*print)(const QString &))
{
    print(QStringLiteral("usage: torva-tool COMMAND [ARGS]   (-- ends a command's options; --help shows its usage)"));
    for (const Command &command : kCommands)
        print(QStringLiteral("  torva-tool ") + QLatin1String(command.usage));
}

int usage()
{
    printUsage(toolErr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
    QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    // Messages that come from the shared code are text keys; show their texts.
    installTexts(QStringLiteral("en"));
    QStringList args = toolArguments(argc, argv);
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(toolOut);
        return 0;
    }
    for (const Command &command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        if (asksForHelp(args)) {
            toolOut(QStringLiteral("usage: torva-tool ") + QLatin1String(command.usage));
            return 0;
        }
        return command.run(args);
    }
    return usage();
}
