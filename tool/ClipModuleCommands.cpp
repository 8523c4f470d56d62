#include "ClipModule.h"
#include "ToolCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#ifndef TORVA_MODULE_DIR_FROM_BIN
#define TORVA_MODULE_DIR_FROM_BIN "../lib/torva-viewer"
#endif

int runClipCommand(const QStringList &args)
{
    // Beside the tool in the build tree; in its own folder of the library tree once installed.
    const QString dir = QCoreApplication::applicationDirPath();
    const QString fileName = QLatin1String(clipmodule::kFileName);
    QLibrary module(dir + QLatin1Char('/') + fileName);
    if (!QFileInfo::exists(module.fileName()))
        module.setFileName(dir + QStringLiteral("/" TORVA_MODULE_DIR_FROM_BIN "/") + fileName);
    const auto entry = reinterpret_cast<clipmodule::Entry>(module.resolve(clipmodule::kEntry));
    if (!entry) {
        toolErr(QStringLiteral("torva-tool: cannot load the clip command: ") + module.errorString());
        return 1;
    }
    return entry(&args);
}
