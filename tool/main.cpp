#include "ToolCommands.h"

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
    { "config", runConfigCommand, "config show FILE | defaults OUT | set FILE name=value... | verify FILE" },
    { "format", runFormatCommand, "format TARGET [--yes]" },
    { "timeset", runTimesetCommand, "timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS]" },
    { "export", runExportCommand, "export --gpx OUT FILE... | --kml OUT FILE..." },
};

int usage()
{
    toolErr(QStringLiteral("usage: torva-tool COMMAND [ARGS]"));
    for (const Command &command : kCommands)
        toolErr(QStringLiteral("  torva-tool ") + QLatin1String(command.usage));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
    QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const Command &command : kCommands) {
        if (name == QLatin1String(command.name))
            return command.run(args);
    }
    return usage();
}
