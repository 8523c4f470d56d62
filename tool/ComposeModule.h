#pragma once

// The share video draws its captions with Qt's painter, which needs a Gui application: the compose
// command lives in a module of its own, next to torva-tool, so that the other commands start as bare
// Qt Core programs. The module makes its own (offscreen) application, so it is entered from main
// before torva-tool makes its Core one.
namespace composemodule {

constexpr char kFileName[] = "torva-tool-compose.so";
constexpr char kEntry[] = "torvaToolComposeMain";
// main's own arguments, "compose" at argv[1]; the exit status.
using Entry = int (*)(int *argc, char **argv);

} // namespace composemodule

// Loads the module and runs the command (main calls it for "compose").
int runComposeModule(int *argc, char **argv);
