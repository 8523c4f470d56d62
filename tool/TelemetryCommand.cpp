#include "ToolCommands.h"

int runTelemetryCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}
