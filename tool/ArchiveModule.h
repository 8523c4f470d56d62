#pragma once

#include <QStringList>

// The library's commands (backup, library) link Qt SQL, SQLite and OpenSSL: a module of their own
// next to torva-tool (see ToolModules.h).
namespace archivemodule {

constexpr char kFileName[] = "torva-tool-archive.so";
constexpr char kEntry[] = "torvaToolArchiveCommand";
// Runs the named command of the module with the arguments after its name; the exit status.
using Entry = int (*)(const char *name, const QStringList *args);

} // namespace archivemodule
