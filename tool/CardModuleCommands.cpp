/*
 * Forwards volumes, card and format to the card module, loaded when one of them runs. The module
 * defines functions of the same names, so the two sets cannot be linked into one binary.
 */
#include "CardModule.h"
#include "ToolCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#ifndef TORVA_MODULE_DIR_FROM_BIN
// Has to be a string literal, because it is joined to its neighbours at compile time below.
#define TORVA_MODULE_DIR_FROM_BIN "../lib/torva-viewer"
#endif

namespace {

int runInModule(const char *name, const QStringList &args)
{
    // Beside the tool in the build tree; in its own folder of the library tree once installed.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString fileName = QLatin1String(cardmodule::kFileName);
    QLibrary module(dir + QLatin1Char('/') + fileName);
    if (!QFileInfo::exists(module.fileName()))
        module.setFileName(dir + QStringLiteral("/" TORVA_MODULE_DIR_FROM_BIN "/") + fileName);
    // resolve() loads the library itself, so a missing file and a missing symbol both give null
    // here.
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
