#include "ToolCommands.h"

int runScanCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}
