#include "ToolCommands.h"

int runConfigCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}
