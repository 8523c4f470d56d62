#pragma once

#include <QStringList>

#include <cstdio>

// Sub-commands of torva-tool. Each takes the arguments after its name and returns the exit status.
// Output goes to stdout, messages to stderr.
int runScanCommand(const QStringList &args);      // scan DIR
int runDemoCardCommand(const QStringList &args);  // demo-card DIR [--force]
int runTelemetryCommand(const QStringList &args); // telemetry [--raw] FILE
int runByteSizeCommand(const QStringList &args);  // bytesize N...
int runVolumesCommand(const QStringList &args);   // volumes
int runCardCommand(const QStringList &args);      // card
int runConfigCommand(const QStringList &args);    // config show|defaults|set|verify ...
int runFormatCommand(const QStringList &args);    // format TARGET [--yes]
int runTimesetCommand(const QStringList &args);   // timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS]
int runExportCommand(const QStringList &args);    // export --gpx OUT FILE... | --kml OUT FILE...

// Shared output helpers, UTF-8 on stdout and stderr.
void toolOut(const QString &line);
void toolErr(const QString &line);
