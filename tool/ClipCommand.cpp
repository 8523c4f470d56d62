/*
 * Turns the arguments of the clip command into a ClipRequest, has writeClip carry it out and
 * reports the result as text and an exit status. The arguments are checked from cheap to costly:
 * options first, then times, channel and mode, then the source folder, which is scanned last. With
 * --verify the run branches off before the time checks and hands the folder to verifyClip. Results
 * go to stdout, while notes and errors go to stderr with the command's name in front. Wrong
 * arguments end with 2 and the usage text, a failed export or verification with 1.
 */
#include "ClipManifest.h"
#include "ClipWriter.h"
#include "NativePath.h"
#include "TRVMediaList.h"
#include "ToolCommands.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

const char kUsage[]
    = "usage: torva-tool clip SOURCE --from 'YYYY-MM-DD HH:MM:SS' --to 'YYYY-MM-DD HH:MM:SS'\n"
      "                       [--channel front|rear|both] [--mode always|event|motion] OUTDIR\n"
      "       torva-tool clip --verify OUTDIR";

const char *const kHelp[] = {
    "Cuts the stretch from --from to --to out of the recordings of SOURCE (a card or a folder) without",
    "re-encoding: one MP4 per channel in OUTDIR, named in the camera's scheme for the clip's start, with",
    "the telemetry of the stretch in the camera's layout, and the manifest clip.json (each source's",
    "path, size and SHA-256 and the range used, each clip file's SHA-256, duration and frame count).",
    "",
    "  --from, --to   the camera's clock as in the file names; the clip starts at the keyframe at or",
    "                 before --from and ends at the picture of --to",
    "  --channel C    front, rear or both (the default)",
    "  --mode M       always, event or motion; by default the mode of the recordings that cover --from",
    "  --verify DIR   re-hashes the clip files clip.json names and says whether they are as written",
    "",
    "Recordings that cannot be joined (other picture size or codec settings, a gap) start a new file;",
    "a damaged recording ends the clip before it. Files are written under temporary names and named",
    "when whole: on a failure or a full disk nothing is left. OUTDIR may not lie inside SOURCE and no",
    "file in it is replaced.",
    "Exit 0 done (verify: all as written), 1 nothing exported (the reason is said; verify: a file",
    "changed or missing), 2 bad arguments.",
};

// An empty message prints the usage text alone. The returned 2 is the exit status, so callers can
// return this call directly.
int badArguments(const QString &message)
{
    if (!message.isEmpty())
        toolErr(QStringLiteral("torva-tool clip: ") + message);
    toolErr(QLatin1String(kUsage));
    return 2;
}

// Without a manifest there is nothing to compare, so the message goes to stderr and no file lines
// are printed. Otherwise the lines come before the verdict, which goes to stdout when the files
// are intact and to stderr when they are not.
int runVerify(const QString &folder)
{
    const ClipVerifyResult result = verifyClip(folder);
    if (result.status == ClipVerifyResult::Status::NoManifest) {
        toolErr(QStringLiteral("torva-tool clip: ") + result.message);
        return 1;
    }
    for (const QString &line : result.lines)
        toolOut(line);
    if (result.status == ClipVerifyResult::Status::Intact) {
        toolOut(QStringLiteral("the clip files are as written"));
        return 0;
    }
    toolErr(QStringLiteral("torva-tool clip: the clip files are not as written"));
    return 1;
}

} // namespace

int runClipCommand(const QStringList &args)
{
    // The options listed with a message are read through value() below; --verify has no message
    // and is asked for with has().
    const ToolOptions options = parseToolOptions(args,
        { { "--from", "--from needs a time" }, { "--to", "--to needs a time" },
            { "--channel", "--channel needs front, rear or both" },
            { "--mode", "--mode needs always, event or motion" }, { "--verify" } });
    // Help is looked at before the parse error, so it wins when both are set.
    if (options.help)
        return printToolHelp(kUsage, kHelp);
    if (!options.error.isEmpty())
        return badArguments(options.error);
    const QStringList &operands = options.operands;
    const QString from = options.value("--from"), to = options.value("--to");
    const QString channel = options.value("--channel", QStringLiteral("both")),
                  mode = options.value("--mode");
    const bool haveVerify = options.has("--verify");
    // This has to come before the checks for two operands and for the times, since a verification
    // has one folder and no range.
    if (haveVerify) {
        if (operands.size() != 1 || !from.isEmpty() || !to.isEmpty())
            return badArguments(QStringLiteral("--verify takes one OUTDIR and nothing else"));
        return runVerify(operands.front());
    }
    if (operands.size() != 2)
        return badArguments(QStringLiteral("give SOURCE and OUTDIR"));
    // There is no separate test for a missing --from or --to: both texts simply have to parse.
    const std::optional<qint64> fromMs = parseClockText(from);
    const std::optional<qint64> toMs = parseClockText(to);
    if (!fromMs || !toMs)
        return badArguments(QStringLiteral("give --from and --to as 'YYYY-MM-DD HH:MM:SS'"));
    // Equal times pass, as a clip ends at the picture of --to and so still has something to hold.
    if (*toMs < *fromMs)
        return badArguments(QStringLiteral("--to lies before --from"));
    ClipRequest request;
    request.fromMs = *fromMs;
    request.toMs = *toMs;
    // "both" sets nothing and leaves request.channels as ComposeRequest's counterpart here,
    // ClipRequest, sets it up; any other word is refused.
    if (channel == QLatin1String("front"))
        request.channels = { TRVMediaDirectionFront };
    else if (channel == QLatin1String("rear"))
        request.channels = { TRVMediaDirectionRear };
    else if (channel != QLatin1String("both"))
        return badArguments(QStringLiteral("--channel is front, rear or both"));
    // Without --mode the division stays unset, which leaves the choice of mode to the export. A
    // name that divisionFromName does not know must not end up the same way, so it is refused.
    if (!mode.isEmpty()) {
        request.division = divisionFromName(mode);
        if (!request.division)
            return badArguments(QStringLiteral("--mode is always, event or motion"));
    }
    const QString source = operands.at(0);
    struct stat info;
    // stat follows symbolic links, so a link to a folder is accepted as SOURCE. Testing here makes
    // a mistyped path a bad argument with status 2 instead of an export that finds nothing.
    if (::stat(nativePath(source).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return badArguments(QStringLiteral("SOURCE is not a folder: ") + displayPath(source));
    request.sourceFolder = TRVMedia::normalisedPath(source);
    request.outputFolder = TRVMedia::normalisedPath(operands.at(1));
    // The scan uses the normalised folder, so the library and sourceFolder start from the same
    // spelling of the path.
    request.library = TRVMediaList::scanFolder(request.sourceFolder);
    request.program = QStringLiteral("torva-tool");

    const ClipResult result = writeClip(request);
    // writeClip can also find the request itself wrong; that counts as a bad argument and shows
    // the usage, unlike a failure during the export.
    if (result.status == ClipResult::Status::BadRequest)
        return badArguments(result.message);
    // Notes are printed before the result is tested, so they also appear when nothing was
    // exported.
    for (const QString &note : result.notes)
        toolErr(QStringLiteral("torva-tool clip: ") + note);
    if (!result.ok()) {
        toolErr(QStringLiteral("torva-tool clip: nothing exported: ") + result.message);
        return 1;
    }
    for (const ClipFile &file : result.files) {
        // The fields are separated by tabs and the seconds have three decimals, for example "300
        // frames", "10.000 s" and "10 samples" after the path.
        toolOut(QStringLiteral("%1\t%2 frames\t%3 s\t%4 samples")
                    .arg(QDir(request.outputFolder).filePath(file.fileName))
                    .arg(file.frames)
                    .arg(file.seconds, 0, 'f', 3)
                    .arg(file.samples));
    }
    toolOut(displayPath(result.manifestPath));
    const QString lead = clipLeadText(result.leadSeconds);
    if (!lead.isEmpty())
        toolOut(QStringLiteral("the clip ") + lead);
    return 0;
}
