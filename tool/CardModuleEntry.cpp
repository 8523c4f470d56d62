/*
 * Runs the card module's command by name; C linkage keeps the symbol findable by its plain name,
 * and args must not be null.
 */
#include "CardModule.h"
#include "ToolCommands.h"

#include <cstring>

extern "C" Q_DECL_EXPORT int torvaToolCardCommand(const char *name, const QStringList *args)
{
    if (std::strcmp(name, "volumes") == 0)
        return runVolumesCommand(*args);
    if (std::strcmp(name, "card") == 0)
        return runCardCommand(*args);
    if (std::strcmp(name, "format") == 0)
        return runFormatCommand(*args);
    return 2;
}
