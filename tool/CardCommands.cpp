#include "ToolCommands.h"

int runByteSizeCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}

int runVolumesCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}

int runCardCommand(const QStringList &)
{
    toolErr(QStringLiteral("not available yet"));
    return 2;
}
