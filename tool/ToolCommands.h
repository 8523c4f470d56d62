#pragma once

#include <QMap>
#include <QStringList>

#include <cstddef>
#include <cstdio>
#include <initializer_list>

// Sub-commands of torva-tool. Each takes the arguments after its name and returns the exit status.
// Output goes to stdout, messages to stderr.
int runScanCommand(const QStringList &args); // scan DIR
int runDemoCardCommand(const QStringList &args); // demo-card DIR [--force]
int runTelemetryCommand(const QStringList &args); // telemetry [--raw] FILE
int runByteSizeCommand(const QStringList &args); // bytesize N...
int runVolumesCommand(const QStringList &args); // volumes
int runCardCommand(const QStringList &args); // card
int runConfigCommand(const QStringList &args); // config show|defaults|set|verify ...
int runFormatCommand(const QStringList &args); // format TARGET [--yes]
int runTimesetCommand(const QStringList &args); // timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS]
int runRecordsCommand(const QStringList &args); // records FILE [--type obd|drv]
int runExportCommand(const QStringList &args); // export --gpx OUT FILE... | --kml OUT FILE...
int runClipCommand(const QStringList &args); // clip SOURCE --from T --to T OUTDIR | clip --verify OUTDIR
int runRepairCommand(const QStringList &args); // repair DAMAGED OUT [--reference FILE]
int runBackupCommand(const QStringList &args); // backup SOURCE LIBRARY [--rehash]
int runLibraryCommand(const QStringList &args); // library search|reindex LIBRARY ...

// A command line split into options (words starting with "-" before a "--") and operands; "--" itself
// ends the options and is dropped, so that a file named "--raw" can still be given.
struct ToolArgs
{
    QStringList options;
    QStringList operands;

    bool has(const char *option) const { return options.contains(QLatin1String(option)); }
    // The first option not among the allowed ones, or an empty text.
    QString unknownOption(std::initializer_list<const char *> allowed) const;
};
ToolArgs splitToolArgs(const QStringList &args);

// Options of a command where some take a value ("--from TIME"): needs says what the value is for
// the message when it is missing ("--from needs a time"); null for an option without a value.
struct ToolOption
{
    const char *name;
    const char *needs = nullptr;
};
struct ToolOptions
{
    QStringList operands;
    QMap<QString, QString> values; // the options given, with their values ("" for one without)
    bool help = false; // --help or -h
    QString error; // the first fault: a value missing, an unknown option

    bool has(const char *name) const { return values.contains(QLatin1String(name)); }
    QString value(const char *name, const QString &fallback = QString()) const
    {
        return values.value(QLatin1String(name), fallback);
    }
};
// "--" ends the options; a lone "-" is an operand.
ToolOptions parseToolOptions(const QStringList &args, std::initializer_list<ToolOption> known);

// The words of the command line after the program's name, with the bytes of names that are not
// valid UTF-8 kept (QCoreApplication::arguments() replaces them).
QStringList toolArguments(int argc, char **argv);

// Whether the arguments ask for help ("--help" or "-h" among the options).
bool asksForHelp(const QStringList &args);

// A text as one field of a tab-separated line: backslash, tab, newline and carriage return escaped
// (\\, \t, \n, \r), so that a name from a card cannot split a line or a field.
QString escapedField(const QString &text);

// Shared output helpers, UTF-8 on stdout and stderr. Paths that are not valid UTF-8 keep their bytes
// on stdout and show U+FFFD on stderr.
void toolOut(const QString &line);
void toolErr(const QString &line);

// A command's own --help: its usage line, a blank line, then the lines of its help; status 0.
template <std::size_t N> int printToolHelp(const char *usage, const char *const (&lines)[N])
{
    toolOut(QLatin1String(usage));
    toolOut(QString());
    for (const char *line : lines)
        toolOut(QLatin1String(line));
    return 0;
}

// Every byte a command writes to stdout goes through toolWrite (toolOut and ToolLineBuffer do), so
// that a lost write is never taken for success. The first failure is told once on stderr, "cannot
// write the output: REASON" (not when the reader went away: EPIPE), and nothing more is written
// after it; false from then on. The card module's commands are checked the same way. A command that
// writes to stdout by other means leaves a failure untold (the exit status is still 1).
bool toolWrite(const char *data, std::size_t size);
// Whether some output was lost (a command may stop its work early).
bool toolOutputFailed();
// The end of every command: flushes stdout and gives the exit status, 1 in place of 0 when some
// output was lost.
int toolFinish(int status);
// Standard descriptors that are closed at start are taken by /dev/null opened for reading, so that
// no file the tool opens can take their number, and writes to them fail (EBADF) instead.
void toolGuardStandardDescriptors();
