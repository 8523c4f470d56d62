/*
 * Runs the backup or library command by name and returns its exit status, or 2 for another name.
 */
#include "ArchiveModule.h"
#include "ToolCommands.h"

#include <cstring>

extern "C" Q_DECL_EXPORT int torvaToolArchiveCommand(const char *name, const QStringList *args)
{
    if (std::strcmp(name, "backup") == 0)
        return runBackupCommand(*args);
    if (std::strcmp(name, "library") == 0)
        return runLibraryCommand(*args);
    return 2;
}
