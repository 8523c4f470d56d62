#pragma once

#include <QString>

// The commands that need libraries the others do without (the volume service's D-Bus, FFmpeg,
// OpenSSL, Qt Gui) live in modules next to torva-tool and are loaded only when one of them runs,
// so that the others start, and run in a small address space, without those libraries.
namespace toolmodules {

// The entry point of the module fileName in programDir (the build tree) or in the tool's own folder
// of the library tree once installed; null after saying on standard error why it cannot be loaded
// ("cannot load the WHAT: …").
void *resolve(const QString &programDir, const char *fileName, const char *entry, const char *what);

} // namespace toolmodules
