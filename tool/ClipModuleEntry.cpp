/*
 * Exports runClipCommand under an unmangled name; args must not be null.
 */
#include "ClipModule.h"
#include "ToolCommands.h"

extern "C" Q_DECL_EXPORT int torvaToolClipCommand(const QStringList *args)
{
    return runClipCommand(*args);
}
