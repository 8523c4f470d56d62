#include "ToolCommands.h"

int runDemoCardCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}
