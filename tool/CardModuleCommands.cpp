#include "CardModule.h"
#include "ToolCommands.h"

#include <QCoreApplication>
#include <QLibrary>

namespace {

int runInModule(const char *name, const QStringList &args)
{
    QLibrary module(
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(cardmodule::kFileName));
    const auto entry = reinterpret_cast<cardmodule::Entry>(module.resolve(cardmodule::kEntry));
    if (!entry) {
        toolErr(QStringLiteral("torva-tool: cannot load the card commands: ") + module.errorString());
        return 1;
    }
    return entry(name, &args);
}

} // namespace

int runVolumesCommand(const QStringList &args)
{
    return runInModule("volumes", args);
}

int runCardCommand(const QStringList &args)
{
    return runInModule("card", args);
}

int runFormatCommand(const QStringList &args)
{
    return runInModule("format", args);
}
