/*
 * Finds the compose module beside the program or in the installed library folder, loads it and
 * passes main's arguments on unchanged. A module that cannot be loaded gives status 1.
 */
#include "ComposeModule.h"
#include "ToolCommands.h"

#include <QFileInfo>
#include <QLibrary>

#ifndef TORVA_MODULE_DIR_FROM_BIN
#define TORVA_MODULE_DIR_FROM_BIN "../lib/torva-viewer"
#endif

int runComposeModule(int *argc, char **argv)
{
    // No application object yet: the program's folder from the kernel's link to it.
    const QString dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    const QString fileName = QLatin1String(composemodule::kFileName);
    QLibrary module(dir + QLatin1Char('/') + fileName);
    if (!QFileInfo::exists(module.fileName()))
        module.setFileName(dir + QStringLiteral("/" TORVA_MODULE_DIR_FROM_BIN "/") + fileName);
    // resolve() loads the library first, so a null entry means a missing file or a missing symbol;
    // errorString() tells which.
    const auto entry = reinterpret_cast<composemodule::Entry>(module.resolve(composemodule::kEntry));
    if (!entry) {
        toolErr(QStringLiteral("torva-tool: cannot load the compose command: ") + module.errorString());
        return 1;
    }
    return entry(argc, argv);
}
