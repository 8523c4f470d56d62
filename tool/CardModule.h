#pragma once

#include <QStringList>

// The commands that talk to the volume service (volumes, card, format) live in a module of their own,
// next to torva-tool, so that the other commands start without the D-Bus libraries.
namespace cardmodule {

constexpr char kFileName[] = "torva-tool-card.so";
constexpr char kEntry[] = "torvaToolCardCommand";
// Runs the named command of the module with the arguments after its name; the exit status.
using Entry = int (*)(const char *name, const QStringList *args);

} // namespace cardmodule
