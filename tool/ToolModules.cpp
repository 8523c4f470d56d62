/*
 * Runs the commands whose code sits in separately loaded modules. Each one hands a module file, an
 * entry symbol and a few words for the error message to the resolver, casts the pointer it gets
 * back to that module's entry type and calls it. The card and archive modules serve several
 * commands, so their entry also takes the command's name. If loading fails, the resolver has
 * already told the user and the command just returns 1.
 */
#include "ToolModules.h"

#include "ArchiveModule.h"
#include "CardModule.h"
#include "ClipModule.h"
#include "ComposeModule.h"
#include "RepairModule.h"
#include "ToolCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#ifndef TORVA_MODULE_DIR_FROM_BIN
// Must be a string literal, as it is joined to its neighbours at compile time; the build may
// define another folder, relative to the program's.
#define TORVA_MODULE_DIR_FROM_BIN "../lib/torva-viewer"
#endif

void *toolmodules::resolve(
    const QString &programDir, const char *fileName, const char *entry, const char *what)
{
    const QString name = QLatin1String(fileName);
    // Loaded for the rest of the process: what it returns may point into it.
    QLibrary module(programDir + QLatin1Char('/') + name);
    // Existence alone picks the folder: a module that lies beside the program but does not load is
    // reported, with no second try in the library tree.
    if (!QFileInfo::exists(module.fileName()))
        module.setFileName(programDir + QStringLiteral("/" TORVA_MODULE_DIR_FROM_BIN "/") + name);
    // Loads the library on this first use, so a failed load and a missing symbol both end in the
    // message below.
    if (QFunctionPointer function = module.resolve(entry))
        return reinterpret_cast<void *>(function);
    toolErr(QStringLiteral("torva-tool: cannot load the ") + QLatin1String(what) + QStringLiteral(": ")
        + module.errorString());
    return nullptr;
}

namespace {

int runCardModule(const char *name, const QStringList &args)
{
    // The cast is unchecked: the module must export exactly the signature its header declares, or
    // the call is undefined.
    const auto entry = reinterpret_cast<cardmodule::Entry>(toolmodules::resolve(
        QCoreApplication::applicationDirPath(), cardmodule::kFileName, cardmodule::kEntry, "card commands"));
    return entry ? entry(name, &args) : 1;
}

int runArchiveModule(const char *name, const QStringList &args)
{
    const auto entry
        = reinterpret_cast<archivemodule::Entry>(toolmodules::resolve(QCoreApplication::applicationDirPath(),
            archivemodule::kFileName, archivemodule::kEntry, "library commands"));
    return entry ? entry(name, &args) : 1;
}

// For modules with a single command: the entry types differ by module, but each is called with the
// arguments alone.
template <typename Entry>
int runModule(const char *fileName, const char *entryName, const char *what, const QStringList &args)
{
    const auto entry = reinterpret_cast<Entry>(
        toolmodules::resolve(QCoreApplication::applicationDirPath(), fileName, entryName, what));
    return entry ? entry(&args) : 1;
}

} // namespace

int runVolumesCommand(const QStringList &args)
{
    return runCardModule("volumes", args);
}

int runCardCommand(const QStringList &args)
{
    return runCardModule("card", args);
}

int runFormatCommand(const QStringList &args)
{
    return runCardModule("format", args);
}

int runBackupCommand(const QStringList &args)
{
    return runArchiveModule("backup", args);
}

int runLibraryCommand(const QStringList &args)
{
    return runArchiveModule("library", args);
}

int runClipCommand(const QStringList &args)
{
    return runModule<clipmodule::Entry>(clipmodule::kFileName, clipmodule::kEntry, "clip command", args);
}

int runRepairCommand(const QStringList &args)
{
    return runModule<repairmodule::Entry>(
        repairmodule::kFileName, repairmodule::kEntry, "repair command", args);
}

int runComposeModule(int *argc, char **argv)
{
    // No application object yet: the program's folder from the kernel's link to it.
    const QString dir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    // The entry gets main's own argc and argv, program name and "compose" included, unlike the
    // other entries, which get only the words after the command.
    const auto entry = reinterpret_cast<composemodule::Entry>(
        toolmodules::resolve(dir, composemodule::kFileName, composemodule::kEntry, "compose command"));
    return entry ? entry(argc, argv) : 1;
}
