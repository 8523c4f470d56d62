/*
 * Parses the repair command line, checks the paths it can check cheaply, and leaves the rebuilding
 * to repairRecording. Mistakes in the arguments end with 2 before the repair starts; a repair that
 * does not succeed ends with 1 and its reason. On success the counts and the reference used go to
 * the tool's output.
 */
#include "ToolCommands.h"

#include "RecordingRepair.h"

#include <QFileInfo>

namespace {

const QString kUsage = QStringLiteral(
    "usage: torva-tool repair DAMAGED OUT [--reference FILE]\n"
    "Rebuilds a recording whose index was lost (power cut while the camera wrote) into OUT, from its\n"
    "own media data. The codec configuration and frame rate come from FILE, or else from the nearest\n"
    "healthy recording of the same channel and mode beside DAMAGED. DAMAGED is only read; OUT is\n"
    "written under a temporary name and renamed when whole, never onto the card holding DAMAGED.\n"
    "Exit 0 repaired (frames recovered / frames found, seconds), 1 nothing recoverable or no\n"
    "reference (the reason), 2 bad arguments.");

// Repeats just the first line of the usage, so that the message above it stays in sight.
int badArguments(const QString &message)
{
    toolErr(QStringLiteral("torva-tool repair: ") + message);
    toolErr(QStringLiteral("usage: torva-tool repair DAMAGED OUT [--reference FILE]"));
    return 2;
}

} // namespace

int runRepairCommand(const QStringList &args)
{
    // Asked before parsing, so help is given even when the other arguments are wrong.
    if (asksForHelp(args)) {
        toolOut(kUsage);
        return 0;
    }
    RepairRequest request;
    QStringList operands;
    bool options = true;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && arg == QLatin1String("--reference")) {
            if (i + 1 >= args.size())
                return badArguments(QStringLiteral("--reference needs a FILE"));
            request.referencePath = args.at(++i);
        } else if (options && arg.startsWith(QLatin1String("--reference="))) {
            // Skips the 12 characters of "--reference=", so "--reference=a.mp4" gives "a.mp4".
            request.referencePath = arg.mid(12);
        } else if (options && arg.startsWith(u'-') && arg.size() > 1) {
            return badArguments(QStringLiteral("unknown option ") + arg);
        } else {
            operands.append(arg);
        }
    }
    if (operands.size() != 2)
        return badArguments(QStringLiteral("give DAMAGED and OUT"));
    request.damagedPath = operands.at(0);
    request.outputPath = operands.at(1);
    // isFile is false for a folder as well as for a missing path, and true for a link to a file.
    if (!QFileInfo(request.damagedPath).isFile())
        return badArguments(QStringLiteral("not a file: ") + request.damagedPath);
    // An empty reference is allowed: the repair then looks for one beside the damaged recording.
    if (!request.referencePath.isEmpty() && !QFileInfo(request.referencePath).isFile())
        return badArguments(QStringLiteral("not a file: ") + request.referencePath);
    if (request.outputPath.isEmpty())
        return badArguments(QStringLiteral("empty OUT"));

    const RepairOutcome result = repairRecording(request);
    if (!result.repaired()) {
        // These two outcomes get the words "nothing recoverable" in front; other failures show
        // their reason alone.
        const bool nothing = result.status == RepairOutcome::Status::NothingRecoverable
            || result.status == RepairOutcome::Status::NoReference;
        toolErr(QStringLiteral("torva-tool repair: %1%2")
                    .arg(nothing ? QStringLiteral("nothing recoverable: ") : QString(), result.reason));
        return 1;
    }
    toolOut(QStringLiteral(
        "repaired %1: %2 / %3 frames recovered, %4 seconds, %5 audio frames, %6 telemetry samples")
                .arg(request.outputPath)
                .arg(result.framesRecovered)
                .arg(result.framesFound)
                .arg(result.seconds, 0, 'f', 1)
                .arg(result.audioFrames)
                .arg(result.telemetrySamples));
    // Told on each success, since without --reference the user has not chosen the file.
    toolOut(QStringLiteral("reference: ") + result.referencePath);
    return 0;
}
