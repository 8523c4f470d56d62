/*
 * Exports runRepairCommand under the unmangled name that kEntry holds.
 */
#include "RepairModule.h"
#include "ToolCommands.h"

extern "C" Q_DECL_EXPORT int torvaToolRepairCommand(const QStringList *args)
{
    return runRepairCommand(*args);
}
