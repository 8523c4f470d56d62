/*
 * Checks the arguments of the compose command, picks the recordings of the wanted stretch and has
 * composeVideo make one video of them. The parsed options fill a ComposeRequest, and
 * selectComposeRange supplies its front and rear recordings and the range. The caller's startGui
 * runs after everything that can be refused beforehand and before composing. While composing runs,
 * SIGINT sets a shared flag that composeVideo is given, and the progress callback writes to a
 * terminal. The result is one line on stdout, or a reason on stderr with status 1, or 2 for bad
 * arguments.
 */
#include "ClipWriter.h"
#include "ComposeRange.h"
#include "NativePath.h"
#include "TRVMediaList.h"
#include "ToolCommands.h"
#include "VideoComposer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>

namespace {

const char kUsage[]
    = "usage: torva-tool compose SOURCE --from 'YYYY-MM-DD HH:MM:SS' --to 'YYYY-MM-DD HH:MM:SS' OUT.mp4\n"
      "                          [--layout pip|side|front] [--corner CORNER] [--size WxH]\n"
      "                          [--no-caption] [--mode always|event|motion] [--force]";

const char *const kHelp[] = {
    "Makes one video to share of the stretch from --from to --to of the recordings of SOURCE (a card or",
    "a folder): an H.264 + AAC MP4 that phones and browsers play, with the rear camera's picture of the",
    "same moment in a corner (pip, the default), beside the front one (side) or left out (front), and a",
    "caption band with the camera's clock and its UTC offset, the speed, the G-sensor and the position",
    "that the viewer shows at each picture, and IMPACT while an impact is near. The front recording's",
    "sound is kept; a stretch without a rear recording shows \"no rear recording\".",
    "",
    "  --from, --to   the camera's clock as in the file names",
    "  --layout L     pip (default), side or front",
    "  --corner C     the inset's corner: top-left, top-right, bottom-left, bottom-right (default)",
    "  --size WxH     the picture size, e.g. 1280x720 or 854x480; by default the front recording's",
    "  --no-caption   no caption band",
    "  --mode M       always, event or motion; by default the mode of the recordings that cover --from",
    "  --force        replace OUT.mp4 when it exists (a regular file only)",
    "",
    "The zone of the camera's clock is time_gmt of the card's config.bin, else this computer's. The file",
    "is written under a temporary name beside OUT.mp4 and named when whole: on a failure, a full disk",
    "or Ctrl+C nothing is left. Progress goes to stderr when it is a terminal.",
    "Exit 0 done, 1 nothing exported (the reason is said), 2 bad arguments.",
};

// Global because a signal handler gets no context of its own, and atomic because the handler can
// run at any moment while the composer reads the flag.
std::atomic<bool> g_cancel { false };

// Stores the flag and does nothing else, since very little may be called inside a signal handler.
// The cleaning up is left to the normal path after composeVideo.
void onInterrupt(int)
{
    g_cancel.store(true);
}

int badArguments(const QString &message)
{
    if (!message.isEmpty())
        toolErr(QStringLiteral("torva-tool compose: ") + message);
    toolErr(QLatin1String(kUsage));
    return 2;
}

// 75 becomes "1:15". Minutes are not split into hours, so 3600 becomes "60:00".
QString minutes(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

int runComposeCommand(const QStringList &args, const std::function<void()> &startGui)
{
    const ToolOptions options = parseToolOptions(args,
        { { "--from", "--from needs a time" }, { "--to", "--to needs a time" },
            { "--layout", "--layout needs pip, side or front" }, { "--corner", "--corner needs a corner" },
            { "--size", "--size needs WxH" }, { "--mode", "--mode needs always, event or motion" },
            { "--no-caption" }, { "--force" } });
    // Returns before startGui is called, as do the argument checks below, so help and refusals
    // need no Gui application.
    if (options.help)
        return printToolHelp(kUsage, kHelp);
    if (!options.error.isEmpty())
        return badArguments(options.error);
    const QStringList &operands = options.operands;
    const QString from = options.value("--from"), to = options.value("--to");
    // The defaults go through the same checks as typed words, so a default must stay one of the
    // accepted names.
    const QString layout = options.value("--layout", QStringLiteral("pip"));
    const QString corner = options.value("--corner", QStringLiteral("bottom-right"));
    const QString size = options.value("--size"), mode = options.value("--mode");
    const bool caption = !options.has("--no-caption");
    const bool force = options.has("--force");
    if (operands.size() != 2)
        return badArguments(QStringLiteral("give SOURCE and OUT.mp4"));
    const std::optional<qint64> fromMs = parseClockText(from);
    const std::optional<qint64> toMs = parseClockText(to);
    if (!fromMs || !toMs)
        return badArguments(QStringLiteral("give --from and --to as 'YYYY-MM-DD HH:MM:SS'"));
    // Equal times are refused here, as a range without length gives no video.
    if (*toMs <= *fromMs)
        return badArguments(QStringLiteral("--to must lie after --from"));

    ComposeRequest request;
    if (layout == QLatin1String("pip"))
        request.layout = ComposeLayout::PictureInPicture;
    else if (layout == QLatin1String("side"))
        request.layout = ComposeLayout::SideBySide;
    else if (layout == QLatin1String("front"))
        request.layout = ComposeLayout::FrontOnly;
    else
        return badArguments(QStringLiteral("--layout is pip, side or front"));
    const struct
    {
        const char *name;
        InsetCorner corner;
    } corners[] = { { "top-left", InsetCorner::TopLeft }, { "top-right", InsetCorner::TopRight },
        { "bottom-left", InsetCorner::BottomLeft }, { "bottom-right", InsetCorner::BottomRight } };
    // The corner is checked whatever the layout is, so a misspelt one is reported even with "side"
    // or "front", which have no inset.
    bool knownCorner = false;
    for (const auto &entry : corners) {
        if (corner == QLatin1String(entry.name)) {
            request.corner = entry.corner;
            knownCorner = true;
        }
    }
    if (!knownCorner)
        return badArguments(QStringLiteral("--corner is top-left, top-right, bottom-left or bottom-right"));
    // Without --size the request keeps its own initial size, which stands for the front
    // recording's size.
    if (!size.isEmpty()) {
        // At most five digits for each number keep toInt from overflowing.
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(size);
        // No match gives 0, which the lower limit below refuses, so one test covers both bad form
        // and bad range: "1280X720" fails as 0 and "50x720" as less than 64.
        const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (width < 64 || height < 64 || width > 7680 || height > 4320)
            return badArguments(QStringLiteral("--size is WxH between 64x64 and 7680x4320, e.g. 1280x720"));
        request.size = QSize(width, height);
    }
    // Stays empty without --mode, which leaves the choice to selectComposeRange; an unknown name
    // is refused so that it cannot pass for no choice.
    std::optional<int> division;
    if (!mode.isEmpty()) {
        division = divisionFromName(mode);
        if (!division)
            return badArguments(QStringLiteral("--mode is always, event or motion"));
    }
    const QString source = operands.at(0);
    struct stat info;
    // Follows symbolic links, so a link to a folder will do. A wrong path ends here with status 2,
    // before the scan.
    if (::stat(nativePath(source).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return badArguments(QStringLiteral("SOURCE is not a folder: ") + displayPath(source));
    request.caption = caption;
    request.replace = force;
    request.output = TRVMedia::normalisedPath(operands.at(1));

    // Everything that can fail for want of recordings fails here, before the Gui application
    // exists and before the signal handler is changed.
    const ComposeSelection selection = selectComposeRange(
        TRVMediaList::scanFolder(TRVMedia::normalisedPath(source)), *fromMs, *toMs, division);
    if (!selection.ok()) {
        toolErr(QStringLiteral("torva-tool compose: nothing exported: ") + selection.error);
        return 1;
    }
    for (const QString &note : selection.notes)
        toolErr(QStringLiteral("torva-tool compose: ") + note);
    // The range is taken from the selection together with its recordings, not from the options, so
    // that the two belong together.
    request.front = selection.front;
    request.rear = selection.rear;
    request.from = selection.from;
    request.to = selection.to;

    // Progress on a terminal only, at most a few times a second.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    QElapsedTimer clock;
    clock.start();
    // Far enough in the past that the first call is shown at once: 0 - (-1000) is not below 250.
    qint64 shownAt = -1000;
    // The last call, with done equal to total, passes the time limit so that the line ends at
    // 100%.
    const auto progress = [&](qint64 done, qint64 total) {
        if (!terminal || (clock.elapsed() - shownAt < 250 && done < total))
            return;
        shownAt = clock.elapsed();
        // Assumes that the rest goes at the speed so far: 200 of 800 done after 10000 ms gives
        // 10000 * 600 / 200 / 1000 = 30 s. With nothing done yet it shows 0 instead of dividing by
        // zero.
        const qint64 left = done > 0 ? clock.elapsed() * (total - done) / done / 1000 : 0;
        // The carriage return makes each output overwrite the last one on the same line; without a
        // newline it needs the flush to appear. The total is raised to at least 1 for the
        // division.
        std::fprintf(stderr, "\rcomposing %3d%%  %s left ", int(done * 100 / std::max<qint64>(1, total)),
            minutes(left).toUtf8().constData());
        std::fflush(stderr);
    };
    // Captions are drawn with Qt's painter, so the application must exist before composeVideo is
    // called.
    startGui();
    // Cleared before the handler is installed; the other way round, a Ctrl+C in between would be
    // wiped out.
    g_cancel.store(false);
    // The word struct is needed because a function has the same name. The empty braces zero the
    // structure, so no flags are set and sa_handler is the member in use.
    struct sigaction action
    {
    };
    struct sigaction previous
    {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &previous);
    // Ctrl+C during this call sets the flag instead of ending the process, which gives the
    // composer the chance to stop and tidy up. The former handling is put back right after it.
    const ComposeResult result = composeVideo(request, progress, &g_cancel);
    ::sigaction(SIGINT, &previous, nullptr);
    // Ends the progress line, so that the message or result starts on a line of its own.
    if (terminal)
        std::fprintf(stderr, "\n");

    if (!result.ok()) {
        toolErr(QStringLiteral("torva-tool compose: nothing exported: ") + result.message);
        return 1;
    }
    // Fields are separated by tabs. The size comes from the result, as the request may have named
    // none.
    toolOut(QStringLiteral("%1\t%2 frames\t%3x%4\t%5")
                .arg(displayPath(request.output))
                .arg(result.frames)
                .arg(result.size.width())
                .arg(result.size.height())
                .arg(result.hasAudio ? QStringLiteral("with sound") : QStringLiteral("no sound")));
    return 0;
}
