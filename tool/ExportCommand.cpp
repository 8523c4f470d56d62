/*
 * Turns an export command line into one track file in stages: the arguments become a plain struct,
 * the named recordings are looked up on disk, and a request is built, sorted and handed to
 * writeTracks. The first two stages answer with a text that is empty on success, so a problem ends
 * the run before the writer is called. The outcome's status then decides the exit code: 2 for a
 * refused output, as for bad arguments, and 1 when no fix was found or the write failed.
 */
#include "TRVMediaList.h"
#include "ToolCommands.h"
#include "TrackExport.h"

#include "NativePath.h"

#include <sys/stat.h>

namespace {

const char kUsage[]
    = "usage: torva-tool export [--force] [--zone +HH:MM|local] --gpx OUT FILE... | --kml OUT FILE...";

const char *const kHelp[] = {
    "Writes the GPS track of the recordings, in time order, one segment each. A sample whose time an",
    "earlier recording of the same channel already gave (an event clip repeats the always recording) is",
    "written once.",
    "",
    "  --force        replace OUT when it exists (a regular file only; its mode is kept)",
    "  --zone ZONE    the zone of the camera's clock, as +09:00 or -03:30, or local for this computer's",
    "",
    "The recordings' names carry the camera's clock. Without --zone its zone is time_gmt (and",
    "summer_time) of the config.bin in the nearest folder above each recording that holds one (the",
    "card's root, or a copied card's folder), else this computer's zone; the file's description says",
    "which. Times in the file are UTC.",
    "",
    "OUT may not be a recording (a name the library would list, or any .mp4) nor one of the FILEs.",
    "Exit 0 written, 1 no position with a fix remains or the write failed (nothing written), 2 bad",
    "arguments or a refused OUT (nothing written).",
};

// An empty message leaves just the usage line. The status 2 is returned so that callers can end
// with it in one statement.
int badArguments(const QString &message)
{
    if (!message.isEmpty())
        toolErr(message);
    toolErr(QLatin1String(kUsage));
    return 2;
}

struct ExportArguments
{
    TrackFormat format = TrackFormat::Gpx;
    QString out;
    QStringList files;
    bool force = false;
    // Empty when --zone was not given. That differs from a TrackZone left at its defaults, which
    // is what --zone local stores.
    std::optional<TrackZone> zone;
};

// Empty message on success; "help" when usage was asked for.
QString parseArguments(const QStringList &args, ExportArguments *parsed)
{
    bool haveFormat = false;
    bool optionsEnded = false;
    // Counted by index because --zone, --gpx and --kml take the next argument as their value by
    // moving i on.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A lone "-" counts as a file name. After "--" everything does, so a recording called
        // -a.mp4 can still be named.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed->files << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Returns at once: what follows --help is not looked at, but a mistake before it is
            // reported instead.
            return QStringLiteral("help");
        } else if (arg == QLatin1String("--force")) {
            parsed->force = true;
        } else if (arg == QLatin1String("--zone")) {
            // A second --zone gets the same message as one without a value. The value is taken
            // even when it starts with a dash, since -03:30 would otherwise be read as an unknown
            // option.
            if (parsed->zone || i + 1 >= args.size())
                return QStringLiteral("--zone needs one zone, as +09:00, -03:30 or local");
            const QString text = args.at(++i);
            TrackZone zone;
            if (text != QLatin1String("local")) {
                const std::optional<int> offset = parseZoneOffset(text);
                if (!offset)
                    return QStringLiteral("not a zone (give +09:00, -03:30 or local): ") + text;
                zone.source = TrackZone::Source::Chosen;
                zone.offsetSeconds = *offset;
            }
            parsed->zone = zone;
        } else if (arg == QLatin1String("--gpx") || arg == QLatin1String("--kml")) {
            // One output per run: "--gpx a.gpx --kml a.kml" stops here at the second option.
            if (haveFormat)
                return QStringLiteral("give one of --gpx and --kml, once");
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return arg + QStringLiteral(" needs the output file");
            haveFormat = true;
            parsed->format = arg == QLatin1String("--gpx") ? TrackFormat::Gpx : TrackFormat::Kml;
            parsed->out = args.at(++i);
        } else {
            return QStringLiteral("unknown option: ") + arg;
        }
    }
    // Asked after the loop, so that options and recordings may come in whatever order.
    if (!haveFormat)
        return QStringLiteral("give --gpx OUT or --kml OUT");
    if (parsed->files.isEmpty())
        return QStringLiteral("give at least one recording");
    return QString();
}

// A missing recording is bad input: nothing is read or written. Stat'ed at the name's own bytes.
QString checkFiles(const ExportArguments &parsed)
{
    for (const QString &file : parsed.files) {
        struct stat info;
        // stat follows links, so a link to a regular file passes. A folder gets the same message
        // as a missing name.
        if (::stat(nativePath(file).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return QStringLiteral("no such file: ") + file;
    }
    return QString();
}

} // namespace

int runExportCommand(const QStringList &args)
{
    ExportArguments parsed;
    const QString problem = parseArguments(args, &parsed);
    // Tested before the general check below, which would print the word "help" as an error.
    if (problem == QLatin1String("help")) {
        toolOut(QLatin1String(kUsage));
        for (const char *line : kHelp)
            toolOut(QLatin1String(line));
        return 0;
    }
    if (!problem.isEmpty())
        return badArguments(problem);
    const QString fileProblem = checkFiles(parsed);
    if (!fileProblem.isEmpty())
        return badArguments(fileProblem);

    TrackExportRequest request;
    request.out = parsed.out;
    request.format = parsed.format;
    request.replace = parsed.force;
    request.zone = parsed.zone;
    for (const QString &file : parsed.files)
        request.recordings.append(TRVMedia::mediaWithPath(file));
    // The order on the command line does not count: the list is sorted before it is written.
    TRVMediaList::sortMedias(request.recordings);

    const TrackExportOutcome result = writeTracks(request);
    // Told before the status is looked at, so a successful export can also leave lines on stderr.
    for (const QString &skipped : result.skipped)
        toolErr(QStringLiteral("skipped, ") + skipped);
    using Status = TrackExportOutcome::Status;
    switch (result.status) {
    case Status::Written:
        return 0;
    // The one refusal that --force can lift, hence the hint; the three below get their message
    // alone.
    case Status::OutputExists:
        return badArguments(result.message + QStringLiteral(" (give --force to replace it)"));
    case Status::NotTrackFileName:
    case Status::OutputIsRecording:
    case Status::OutputNotRegular:
        return badArguments(result.message);
    case Status::NoFix:
    case Status::WriteFailed:
        // Both leave the switch for the shared message and status 1 below.
        break;
    }
    toolErr(result.message + QStringLiteral("; nothing written"));
    return 1;
}
