#pragma once

#include <QStringList>

// The repair links FFmpeg's libraries: a module of its own next to torva-tool (see ToolModules.h).
namespace repairmodule {

constexpr char kFileName[] = "torva-tool-repair.so";
constexpr char kEntry[] = "torvaToolRepairCommand";
// Runs the repair command with the arguments after its name; the exit status.
using Entry = int (*)(const QStringList *args);

} // namespace repairmodule
