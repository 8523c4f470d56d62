/*
 * Turns the arguments of the backup and library commands into a request or a query, and the
 * outcome into lines and an exit status. Both commands answer a request for help first and check
 * their arguments before the work starts. Results go through toolOut and messages through toolErr,
 * while the backup's progress is written straight to descriptor 2. A library search opens the
 * index, brings it up to date when the index asks for that, and only then queries it.
 */
#include "ToolCommands.h"

#include "TRVCardBackup.h"
#include "TRVLibraryIndex.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <unistd.h>

namespace {

const char kBackupUsage[] = "usage: torva-tool backup SOURCE LIBRARY [--rehash]";

const char *const kBackupHelp[] = {
    "Copies the card at SOURCE (its root, or a folder copied from it) into the library folder LIBRARY",
    "(made when missing): every recording into a folder per day of its start, keeping the camera's",
    "names (2024/2024-05-17/Normal/alwa_20240517_082930_F.mp4), and the card's config.bin (mode 0600)",
    "and drive-record files into a folder of this backup (2024/2024-05-19/Backup 101500/).",
    "",
    "Each file is written under a temporary name, flushed, read back and its SHA-256 compared with",
    "the card's before it gets its name. A recording the library holds with the same name, size and",
    "time is not read again; a name that is there with other content is kept beside it (\"Normal (2)\").",
    "The index library.sqlite remembers each recording, drive and impact; a run that stops keeps",
    "what was verified, and the next one goes on from there.",
    "",
    "  --rehash   read and compare everything, also what the library already holds",
    "",
    "Progress goes to stderr when it is a terminal. Exit 0 every file copied and verified (or already",
    "there), 1 something was not copied (listed on stderr), 2 bad arguments.",
};

const char kLibraryUsage[] = "usage: torva-tool library search LIBRARY [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
                             "[--impacts] [--near LAT,LON [--radius METERS]] | reindex LIBRARY";

const char *const kLibraryHelp[] = {
    "search lists the library's recordings, one a line: path, start (camera clock), mode, channel,",
    "length in seconds and impacts, tab-separated. --from and --to keep the days between them (both",
    "included), --impacts the recordings with an impact.",
    "With --near it lists the drives whose track passes within --radius metres (100 unless given) of",
    "the point, nearest first: the moment (camera clock), the distance in metres, the recording and",
    "the second into it.",
    "reindex brings the index in line with the library's files (recordings added or removed by hand).",
    "Exit 0, 1 when the index cannot be read or written, 2 bad arguments.",
};

// Returns 2 so that callers can return its result directly. An empty message, as for a wrong
// number of operands, leaves just the usage line.
int badArguments(const char *usage, const QString &message)
{
    if (!message.isEmpty())
        toolErr(message);
    toolErr(QLatin1String(usage));
    return 2;
}

void printHelp(const char *usage, const char *const *lines, std::size_t count)
{
    toolOut(QLatin1String(usage));
    toolOut(QString());
    for (std::size_t i = 0; i < count; ++i)
        toolOut(QLatin1String(lines[i]));
}

// Formats in UTC so that the time zone of the computer never shifts the camera's clock: 0 gives
// 1970-01-01 00:00:00 everywhere.
QString cameraTime(qint64 second)
{
    return QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

int runBackupCommand(const QStringList &args)
{
    if (asksForHelp(args)) {
        printHelp(kBackupUsage, kBackupHelp, std::size(kBackupHelp));
        return 0;
    }
    const ToolArgs parsed = splitToolArgs(args);
    const QString unknown = parsed.unknownOption({ "--rehash" });
    if (!unknown.isEmpty())
        return badArguments(kBackupUsage, QStringLiteral("unknown option: ") + unknown);
    if (parsed.operands.size() != 2)
        return badArguments(kBackupUsage, QString());
    BackupRequest request { parsed.operands.at(0), parsed.operands.at(1), parsed.has("--rehash") };
    // Only the source has to exist already; the library folder is made when missing, so it is not
    // checked here.
    if (!QFileInfo(request.source).isDir())
        return badArguments(
            kBackupUsage, QStringLiteral("torva-tool backup: not a folder: ") + request.source);

    const bool terminal = ::isatty(2) == 1;
    qint64 lastShown = 0;
    // The callback captures terminal and lastShown by reference, so both have to outlive this
    // call. With stderr sent to a file or pipe it returns at once and leaves no control codes
    // there.
    const BackupOutcome outcome = backupCard(request, nullptr, [&](const BackupProgress &p) {
        if (!terminal)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Redraws at most once in 200 ms, so many small files don't flood the terminal. A report
        // with no current file gets through regardless, and so does the first one, as lastShown
        // starts at 0.
        if (now - lastShown < 200 && !p.current.isEmpty())
            return;
        lastShown = now;
        // With nothing to copy the total is 0, and showing 100 avoids dividing by it. The division
        // rounds down: 999 of 1000 bytes shows 99%.
        const int percent = p.bytesTotal > 0 ? int(p.bytesDone * 100 / p.bytesTotal) : 100;
        // The carriage return and erase code clear the previous text, so a shorter name leaves no
        // remains of a longer one. The file name is filled in last, so a "%1" inside it is not
        // taken for a marker. A failed write is ignored, since lost progress must not stop the
        // backup.
        const QByteArray line = QStringLiteral("\r\x1b[K%1/%2 files, %3%  %4")
                                    .arg(p.filesDone)
                                    .arg(p.filesTotal)
                                    .arg(percent)
                                    .arg(p.current)
                                    .toUtf8();
        (void)!::write(2, line.constData(), std::size_t(line.size()));
    });
    // Erases the last progress line, so that the summary or an error starts on an empty one.
    if (terminal)
        (void)!::write(2, "\r\x1b[K", 4);
    // A refused backup ends here without a summary. The status tells wrong arguments (2) from
    // other reasons (1).
    if (outcome.status == BackupOutcome::Status::Refused) {
        toolErr(QStringLiteral("torva-tool backup: ") + outcome.message);
        return outcome.badArguments ? 2 : 1;
    }
    QString summary = QStringLiteral("%1 copied and verified, %2 already in the library")
                          .arg(outcome.copied)
                          .arg(outcome.skipped);
    // The count of files read again is shown only with --rehash.
    if (request.rehash)
        summary += QStringLiteral(", %1 read again and equal").arg(outcome.verified);
    if (outcome.keptBeside > 0)
        summary += QStringLiteral(", %1 kept beside a file of the same name").arg(outcome.keptBeside);
    toolOut(summary);
    if (outcome.ok())
        return 0;
    // The backup's own message, when there is one, goes in parentheses before the colon, and the
    // files follow one a line: "3 not copied (reason):".
    toolErr(QStringLiteral("torva-tool backup: %1 not copied%2:")
                .arg(outcome.notCopied.size())
                .arg(outcome.message.isEmpty() ? QString()
                                               : QStringLiteral(" (") + outcome.message + QLatin1Char(')')));
    for (const QString &line : outcome.notCopied)
        toolErr(QStringLiteral("  ") + line);
    return 1;
}

// Reads the arguments itself instead of using splitToolArgs, because several options take the next
// argument as their value. Each bad value returns 2 before the index is opened.
int runLibraryCommand(const QStringList &args)
{
    if (asksForHelp(args)) {
        printHelp(kLibraryUsage, kLibraryHelp, std::size(kLibraryHelp));
        return 0;
    }
    QStringList operands;
    LibraryFilter filter;
    // Stays unset without --near; that decides below between listing drives near a point and
    // listing recordings.
    std::optional<std::pair<double, double>> near;
    double radius = 100;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // Takes the argument after the option and moves i past it, so the loop doesn't read it
        // again as an operand. It returns false when the option comes last. A value may start with
        // a dash, which lets "--near -33.9,151.2" work.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        QString text;
        // After "--" everything is an operand, so a folder whose name starts with a dash can be
        // given.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-'))) {
            operands << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--impacts")) {
            filter.impactsOnly = true;
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            // A missing value becomes an invalid date, so it ends in the same message as a
            // malformed one.
            const QDate date = value(&text) ? QDate::fromString(text, Qt::ISODate) : QDate();
            if (!date.isValid())
                return badArguments(kLibraryUsage, arg + QStringLiteral(" needs a day as YYYY-MM-DD"));
            (arg == QLatin1String("--from") ? filter.from : filter.to) = date;
        } else if (arg == QLatin1String("--near")) {
            // "48.1,11.5" splits into two parts that are both converted. A single number, three
            // parts or no value leave both flags false and are refused below.
            const QStringList parts = value(&text) ? text.split(QLatin1Char(',')) : QStringList();
            bool okLat = false, okLon = false;
            const double lat = parts.size() == 2 ? parts.at(0).trimmed().toDouble(&okLat) : 0;
            const double lon = parts.size() == 2 ? parts.at(1).trimmed().toDouble(&okLon) : 0;
            if (!okLat || !okLon || std::fabs(lat) > 90 || std::fabs(lon) > 180)
                return badArguments(kLibraryUsage, QStringLiteral("--near needs LAT,LON in decimal degrees"));
            near = std::make_pair(lat, lon);
        } else if (arg == QLatin1String("--radius")) {
            bool ok = false;
            radius = value(&text) ? text.toDouble(&ok) : 0;
            // Written as !(radius > 0) so that "nan" is refused too, since comparisons with it are
            // false. 1e6 metres itself is still accepted.
            if (!ok || !(radius > 0) || radius > 1e6)
                return badArguments(kLibraryUsage, QStringLiteral("--radius needs metres above 0"));
        } else {
            return badArguments(kLibraryUsage, QStringLiteral("unknown option: ") + arg);
        }
    }
    // Both subcommands take exactly two operands, their own name and the library folder.
    if (operands.size() != 2
        || (operands.at(0) != QLatin1String("search") && operands.at(0) != QLatin1String("reindex")))
        return badArguments(kLibraryUsage, QString());
    const QString library = operands.at(1);
    if (!QFileInfo(library).isDir())
        return badArguments(kLibraryUsage, QStringLiteral("torva-tool library: not a folder: ") + library);
    TRVLibraryIndex index(library);
    QString error;
    if (!index.open(&error)) {
        toolErr(QStringLiteral("torva-tool library: ") + error);
        return 1;
    }
    // A search also reindexes when the index says it needs it, then goes on to its listing; an
    // explicit reindex prints its counts and stops. If reindexing fails, neither prints results.
    if (operands.at(0) == QLatin1String("reindex") || index.needsReindex()) {
        const ReindexOutcome outcome = reindexLibrary(index);
        if (!outcome.ok) {
            toolErr(QStringLiteral("torva-tool library: ") + outcome.message);
            return 1;
        }
        if (operands.at(0) == QLatin1String("reindex")) {
            toolOut(QStringLiteral("%1 added, %2 changed, %3 removed")
                        .arg(outcome.added)
                        .arg(outcome.changed)
                        .arg(outcome.removed));
            return 0;
        }
    }
    // Ends the command here, so the plain list never follows. Finding no drive prints nothing and
    // still gives 0.
    if (near) {
        for (const DrivePass &pass : index.drivesNear(near->first, near->second, radius))
            toolOut(QStringLiteral("%1\t%2\t%3\t%4")
                        .arg(cameraTime(pass.momentSecond))
                        .arg(qRound(pass.meters))
                        .arg(escapedField(pass.recordingPath))
                        .arg(pass.secondsIntoRecording, 0, 'f', 0));
        return 0;
    }
    for (const LibraryRecording &r : index.recordings(filter)) {
        // The mode is clamped before it picks a name, so a value outside the table cannot read
        // past it: -1 prints "always" and 7 prints "event".
        static const char *const kModes[] = { "always", "motion", "event" };
        // An absent start, a negative length or a channel other than 0 and 1 prints "-", which
        // keeps the later columns in place.
        toolOut(
            QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                .arg(escapedField(index.absolutePath(r.path)))
                .arg(r.start ? cameraTime(*r.start) : QStringLiteral("-"))
                .arg(QLatin1String(kModes[std::clamp(r.mode, 0, 2)]))
                .arg(r.channel == 0      ? QStringLiteral("front")
                        : r.channel == 1 ? QStringLiteral("rear")
                                         : QStringLiteral("-"))
                .arg(r.lengthSeconds >= 0 ? QString::number(r.lengthSeconds, 'f', 1) : QStringLiteral("-"))
                .arg(r.impactCount));
    }
    return 0;
}
