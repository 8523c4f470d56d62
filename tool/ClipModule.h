#pragma once

#include <QStringList>

// The clip commands link FFmpeg's and OpenSSL's libraries; they live in a module of their own next
// to torva-tool, so that the other commands start (and run in a small address space) without them.
namespace clipmodule {

constexpr char kFileName[] = "torva-tool-clip.so";
constexpr char kEntry[] = "torvaToolClipCommand";
// Runs the clip command with the arguments after its name; the exit status.
using Entry = int (*)(const QStringList *args);

} // namespace clipmodule
