/*
 * Checks how recordings are joined into drives by channel, mode and the time between them. Clips
 * given by name and length become a sorted media list, and groupDrives() returns drives whose
 * members are rows of that list, so sorting has to come before grouping. The first tests compare
 * the result with expected names. The later ones take groupDrives() as the reference and require
 * driveAround(), which finds the drive of a single row, to agree with it on every row.
 */
#include "DriveGrouping.h"
#include "Mp4Bytes.h"
#include "TRVMediaList.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cmath>
#include <random>

namespace {

// The name is a bare pointer, so its characters must outlive the clip. The tables use literals;
// tests that build names keep them in a vector of their own.
struct Clip
{
    const char *name; // base name; ".mp4" is added
    double seconds; // length; negative: unknown
};

// The result is compared as nested lists, so the order of the drives counts as well as the order
// inside each one. Drives stand in the order of their first recording in the sorted list.
struct GroupingCase
{
    const char *what;
    std::vector<Clip> clips;
    std::vector<std::vector<const char *>> drives; // base names, in list order
};

std::vector<std::vector<std::string>> grouped(const std::vector<Clip> &clips)
{
    QVector<TRVMediaPtr> medias;
    QHash<QString, double> lengths;
    for (const Clip &clip : clips) {
        const QString path
            = QStringLiteral("/card/Normal/") + QLatin1String(clip.name) + QStringLiteral(".mp4");
        medias.append(TRVMedia::mediaWithPath(path));
        // Keyed by name and not by position, because sorting moves the medias afterwards while the
        // lengths still have to be found.
        lengths.insert(medias.last()->mediaName(), clip.seconds);
    }
    TRVMediaList::sortMedias(medias);
    const QVector<TRVDrive> drives
        = groupDrives(medias, [&](const TRVMedia &media) { return lengths.value(media.mediaName()); });
    std::vector<std::vector<std::string>> names;
    for (const TRVDrive &drive : drives) {
        names.emplace_back();
        // Members are row numbers in the sorted list, so they are looked up in the same vector
        // that was grouped.
        for (qsizetype index : drive.members)
            names.back().push_back(medias.at(index)->mediaName().toStdString());
    }
    return names;
}

// Makes strings of the literals so that the comparison is by content and not by pointer.
std::vector<std::vector<std::string>> expected(const std::vector<std::vector<const char *>> &drives)
{
    std::vector<std::vector<std::string>> names;
    for (const auto &drive : drives)
        names.emplace_back(drive.begin(), drive.end());
    return names;
}

// The gap runs from the latest end so far to the next start. A clip from 12:00:00 with 60 s ends
// at 12:01:00, so a start at 12:02:30 is 90 s later and joins; that one ends at 12:03:30, and
// 12:05:01 is 91 s later and does not. An unknown length counts as zero. With a 600 s clip from
// 12:00:00 the end stays at 12:10:00, whatever a shorter clip inside it does, so 12:11:00 joins.
const GroupingCase kCases[] = {
    { "one-minute files back to back",
        { { "alwa_20240517_120000_F", 60 }, { "alwa_20240517_120100_F", 60 },
            { "alwa_20240517_120200_F", 60 } },
        { { "alwa_20240517_120000_F", "alwa_20240517_120100_F", "alwa_20240517_120200_F" } } },
    { "a gap of exactly 90 s joins, 91 s does not",
        { { "alwa_20240517_120000_F", 60 }, { "alwa_20240517_120230_F", 60 },
            { "alwa_20240517_120501_F", 60 } },
        { { "alwa_20240517_120000_F", "alwa_20240517_120230_F" }, { "alwa_20240517_120501_F" } } },
    { "front and rear are drives of their own",
        { { "alwa_20240517_120000_F", 60 }, { "alwa_20240517_120000_R", 60 },
            { "alwa_20240517_120100_F", 60 }, { "alwa_20240517_120100_R", 60 } },
        { { "alwa_20240517_120000_F", "alwa_20240517_120100_F" },
            { "alwa_20240517_120000_R", "alwa_20240517_120100_R" } } },
    { "modes are drives of their own",
        { { "alwa_20240517_120000_F", 60 }, { "event_20240517_120030_F", 20 },
            { "alwa_20240517_120100_F", 60 }, { "motion_20240517_120130_F", 10 } },
        { { "alwa_20240517_120000_F", "alwa_20240517_120100_F" }, { "event_20240517_120030_F" },
            { "motion_20240517_120130_F" } } },
    { "over midnight and into a new year",
        { { "alwa_20231231_235930_F", 60 }, { "alwa_20240101_000030_F", 60 },
            { "alwa_20240101_000130_F", 60 } },
        { { "alwa_20231231_235930_F", "alwa_20240101_000030_F", "alwa_20240101_000130_F" } } },
    { "names without a time stand alone and do not break a drive",
        { { "abcd_20240517_120000_F", 60 }, { "alwa_20241399_120000_F", 60 },
            { "alwa_20240517_120000_F", 60 }, { "alwa_20240517_120100_F", 60 } },
        { { "abcd_20240517_120000_F" }, { "alwa_20241399_120000_F" },
            { "alwa_20240517_120000_F", "alwa_20240517_120100_F" } } },
    { "an unknown length joins only within the gap of its start",
        { { "alwa_20240517_120000_F", -1 }, { "alwa_20240517_120130_F", -1 },
            { "alwa_20240517_120301_F", 60 } },
        { { "alwa_20240517_120000_F", "alwa_20240517_120130_F" }, { "alwa_20240517_120301_F" } } },
    { "a long recording keeps the drive open past shorter ones",
        { { "alwa_20240517_120000_F", 600 }, { "alwa_20240517_120100_F", 10 },
            { "alwa_20240517_121100_F", 60 } },
        { { "alwa_20240517_120000_F", "alwa_20240517_120100_F", "alwa_20240517_121100_F" } } },
};

} // namespace

TEST(DriveGrouping, Table)
{
    for (const GroupingCase &c : kCases)
        EXPECT_EQ(grouped(c.clips), expected(c.drives)) << c.what;
}

TEST(DriveGrouping, DriveTimesAndTheIndexOfEachRecording)
{
    QVector<TRVMediaPtr> medias;
    // The extension may be in either case. The first two names form one drive across midnight, the
    // rear one has a drive of its own, and "clip" has neither time nor channel.
    for (const char *name : { "alwa_20240517_235930_F.mp4", "alwa_20240518_000030_F.MP4",
             "alwa_20240518_000100_R.mp4", "clip.mp4" })
        medias.append(TRVMedia::mediaWithPath(QStringLiteral("/card/") + QLatin1String(name)));
    TRVMediaList::sortMedias(medias); // clip.mp4 has no time and comes first
    const QVector<TRVDrive> drives = groupDrives(medias, [](const TRVMedia &) { return 59.5; });
    ASSERT_EQ(drives.size(), 3);
    EXPECT_EQ(drives[0].channel, TRVMediaDirectionUnknown);
    EXPECT_FALSE(drives[0].startSecond.has_value());
    EXPECT_EQ(drives[1].channel, TRVMediaDirectionFront);
    EXPECT_EQ(drives[1].division, TRVMedia::Always);
    // 2024-05-17 23:59:30 on the camera's clock, to 00:01:30 (the length rounded up to 60 s).
    EXPECT_EQ(drives[1].startSecond, std::optional<qint64>(1715990370));
    EXPECT_EQ(drives[1].endSecond, std::optional<qint64>(1715990370 + 120));
    EXPECT_EQ(drives[2].channel, TRVMediaDirectionRear);
    // Turns the drives around into one entry per row: row 0 is the clip, rows 1 and 2 share drive
    // 1, and row 3 is the rear recording.
    EXPECT_EQ(driveOfEachRecording(drives, medias.size()), (QVector<qsizetype> { 0, 1, 1, 2 }));
}

// Only the drives are reversed: inside each one the recordings still run from old to new, so 09:00
// comes before 09:01. The rear drive of 08:50 falls between the two front drives by its time.
TEST(DriveGrouping, NewestDriveFirstThenOlderOnesAndThoseWithoutATimeLast)
{
    QVector<TRVMediaPtr> medias;
    for (const char *name : { "clip.mp4", "alwa_20240517_080000_F.mp4", "alwa_20240517_080100_F.mp4",
             "alwa_20240517_090000_F.mp4", "alwa_20240517_090100_F.mp4", "alwa_20240517_085000_R.mp4" })
        medias.append(TRVMedia::mediaWithPath(QStringLiteral("/card/") + QLatin1String(name)));
    TRVMediaList::sortMedias(medias);
    const QVector<TRVDrive> drives = groupDrives(medias, [](const TRVMedia &) { return 60.0; });
    QStringList order;
    // The result lists recordings by row, already flattened, and not drive numbers.
    for (const qsizetype index : newestDrivesFirst(drives))
        order << medias.at(index)->mediaName();
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("alwa_20240517_090000_F"), QStringLiteral("alwa_20240517_090100_F"),
            QStringLiteral("alwa_20240517_085000_R"), QStringLiteral("alwa_20240517_080000_F"),
            QStringLiteral("alwa_20240517_080100_F"), QStringLiteral("clip") }));
    EXPECT_TRUE(newestDrivesFirst({}).isEmpty());
}

namespace {

QByteArray be(quint64 value, int bytes)
{
    QByteArray out;
    mp4bytes::appendBE(out, value, bytes);
    return out;
}

using mp4bytes::box;

// The lengths go into the caller's hash because the lookup passed on to the grouping reads them
// after this function has returned. The clips may be given in any order, since the list is sorted
// here.
QVector<TRVMediaPtr> listOf(const std::vector<Clip> &clips, QHash<QString, double> *lengths)
{
    QVector<TRVMediaPtr> medias;
    for (const Clip &clip : clips) {
        medias.append(TRVMedia::mediaWithPath(
            QStringLiteral("/card/Normal/") + QLatin1String(clip.name) + QStringLiteral(".mp4")));
        lengths->insert(medias.last()->mediaName(), clip.seconds);
    }
    TRVMediaList::sortMedias(medias);
    return medias;
}

// Every row's drive found from its neighbours equals the one grouping the whole list gives it.
void expectSameDrives(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length, const char *what)
{
    // The whole list is grouped once, and every row is then compared with the drive that holds it.
    // All the rows of a drive must therefore give the same members and times, whether the search
    // starts at its first, middle or last recording.
    const QVector<TRVDrive> drives = groupDrives(medias, length);
    const QVector<qsizetype> driveOf = driveOfEachRecording(drives, medias.size());
    for (qsizetype row = 0; row < medias.size(); ++row) {
        const TRVDrive &whole = drives.at(driveOf.at(row));
        const TRVDrive near = driveAround(medias, row, length);
        const std::string where = std::string(what) + ", " + medias.at(row)->mediaName().toStdString();
        EXPECT_EQ(near.members, whole.members) << where;
        EXPECT_EQ(near.channel, whole.channel) << where;
        EXPECT_EQ(near.division, whole.division) << where;
        EXPECT_EQ(near.startSecond, whole.startSecond) << where;
        EXPECT_EQ(near.endSecond, whole.endSecond) << where;
    }
}

// No drives are written down here, because only agreement with the whole-list grouping is checked.
// That allows odd input such as NaN, 1e12 seconds or the 31st of February. In the case with a
// recording far back, 3000 s from 10:00:00 ends at 10:50:00, so 10:51:00 joins. Its nearest front
// neighbour ends at 10:46:00, 300 s earlier, so a search that stopped there would miss the join.
const std::pair<const char *, std::vector<Clip>> kNearCases[] = {
    { "gaps on both sides",
        { { "alwa_20240517_115000_F", 60 }, { "alwa_20240517_120000_F", 60 },
            { "alwa_20240517_120230_F", 60 }, { "alwa_20240517_120501_F", 60 },
            { "alwa_20240517_120601_F", 60 } } },
    { "both channels, breaking at different times",
        { { "alwa_20240517_120000_F", 60 }, { "alwa_20240517_120000_R", 60 },
            { "alwa_20240517_120100_F", 60 }, { "alwa_20240517_120400_R", 60 },
            { "alwa_20240517_120200_F", 60 }, { "alwa_20240517_120500_R", 60 },
            { "alwa_20240517_121000_F", 60 } } },
    { "event and normal mixed",
        { { "alwa_20240517_120000_F", 60 }, { "event_20240517_120030_F", 20 },
            { "alwa_20240517_120100_F", 60 }, { "event_20240517_120130_F", 20 },
            { "motion_20240517_120130_F", 10 }, { "event_20240517_120500_F", 20 },
            { "alwa_20240517_120200_F", 60 } } },
    { "a long recording reaches past a break between shorter ones",
        { { "alwa_20240517_120000_F", 600 }, { "alwa_20240517_120100_F", 10 },
            { "alwa_20240517_121100_F", 60 }, { "alwa_20240517_121200_F", 60 } } },
    { "a long recording far back, behind drives of other channels",
        { { "alwa_20240517_100000_F", 3000 }, { "alwa_20240517_100000_R", 60 },
            { "alwa_20240517_101000_R", 60 }, { "alwa_20240517_104500_F", 60 },
            { "alwa_20240517_105100_F", 60 } } },
    { "lengths past the longest a recording is, unknown or broken",
        { { "alwa_20240517_120000_F", 7200 }, { "alwa_20240517_130100_F", 60 },
            { "alwa_20240517_133000_F", 1e12 }, { "alwa_20240517_160000_F", std::nan("") },
            { "alwa_20240517_160130_F", -1 }, { "alwa_20240517_160301_F", 0 } } },
    { "names without a time and names that roll over",
        { { "clip", 60 }, { "alwa_20240231_120000_F", 60 }, { "alwa_20240301_115900_F", 60 },
            { "alwa_20240301_120000_F", 86400 }, { "alwa_20240302_115930_F", 60 },
            { "alwa_20240302_120130_F", 60 }, { "alwa_20240517_240000_F", 60 },
            { "alwa_20240518_000030_F", 60 } } },
};

} // namespace

TEST(DriveGrouping, DriveAroundARowEqualsTheWholeListsDrive)
{
    for (const auto &[what, clips] : kNearCases) {
        QHash<QString, double> lengths;
        const QVector<TRVMediaPtr> medias = listOf(clips, &lengths);
        expectSameDrives(
            medias, [&](const TRVMedia &media) { return lengths.value(media.mediaName()); }, what);
    }
}

TEST(DriveGrouping, DriveAroundOnAMixedList)
{
    // Both channels and all modes, gaps around the rule's edge, overlaps and long recordings.
    std::mt19937 random(20240517);
    // Owns the characters the clips point to, so it has to live until the list is made.
    std::vector<std::string> names;
    std::vector<Clip> clips;
    QDateTime at(QDate(2024, 5, 17), QTime(7, 0), Qt::UTC);
    const char *const prefixes[] = { "alwa", "alwa", "alwa", "event", "motion" };
    // Seconds between starts, not gaps: a step of 150 after a 60 s clip leaves exactly the 90 s
    // that still join. After an unknown length the step itself is the gap, which is where 89, 90
    // and 91 matter. A step of 0 can repeat a name; both rows then read the same length from the
    // hash.
    const int steps[] = { 0, 30, 60, 89, 90, 91, 150, 600, 4000 };
    const double seconds[] = { 60, 60, 60, 20, 180, 900, 3000, 5000, -1 };
    // The seed is constant, so repeated runs of one build see the same list and a failure can be
    // repeated.
    for (int i = 0; i < 400; ++i) {
        at = at.addSecs(steps[random() % std::size(steps)]);
        names.push_back(
            QStringLiteral("%1_%2_%3")
                .arg(QLatin1String(prefixes[random() % std::size(prefixes)]),
                    at.toString(QStringLiteral("yyyyMMdd_hhmmss")), QLatin1String(random() % 2 ? "F" : "R"))
                .toStdString());
    }
    // A loop of its own, after the last name is in place: a growing vector may move its strings,
    // and pointers taken earlier could then dangle.
    for (const std::string &name : names)
        clips.push_back({ name.c_str(), seconds[random() % std::size(seconds)] });
    QHash<QString, double> lengths;
    const QVector<TRVMediaPtr> medias = listOf(clips, &lengths);
    expectSameDrives(
        medias, [&](const TRVMedia &media) { return lengths.value(media.mediaName()); }, "mixed");
}

TEST(DriveGrouping, DriveAroundReadsOnlyTheLengthsNearTheRow)
{
    // 3000 one-minute recordings in drives of 30 with an hour's stop between: the lengths read for
    // one row are its drive's and those of the hour before it, not the whole list's.
    std::vector<std::string> names;
    QDateTime at(QDate(2024, 5, 17), QTime(7, 0), Qt::UTC);
    for (int i = 0; i < 3000; ++i) {
        // Times only rise, so sorting keeps the order in which the names were made and row numbers
        // equal i. Every 30th recording starts 3600 s after the one before it, which leaves a gap
        // of 3540 s and begins a new drive.
        at = at.addSecs(i % 30 == 0 ? 3600 : 60);
        names.push_back("alwa_" + at.toString(QStringLiteral("yyyyMMdd_hhmmss")).toStdString() + "_F");
    }
    std::vector<Clip> clips;
    for (const std::string &name : names)
        clips.push_back({ name.c_str(), 60 });
    QHash<QString, double> lengths;
    const QVector<TRVMediaPtr> medias = listOf(clips, &lengths);
    int reads = 0;
    // Row 1515 is in the middle of drive 50, which covers rows 1500 to 1529.
    const TRVDrive drive = driveAround(medias, 1515, [&](const TRVMedia &media) {
        ++reads;
        return lengths.value(media.mediaName());
    });
    EXPECT_EQ(drive.members.size(), 30);
    EXPECT_EQ(drive.members.first(), 1500);
    // Counts calls of the lookup, not different recordings. The bound is 2 * 30 + 1, far below the
    // 3000 calls a pass over the whole list would take.
    EXPECT_LE(reads, 61);
}

// Here the lengths come from real files. The first clip ends at 12:10:00, so 12:11:00 joins and
// ends at 12:12:00. The clip at 12:13:00 has no readable length and counts as zero, and 12:14:00
// follows within 60 s and ends at 12:15:00. The start at 12:17:00 is 120 s later and opens another
// drive. The rear clip sorts into row 2, which is why the expected members skip it.
TEST(DriveGrouping, DriveAroundReadingMovieHeadersFromFiles)
{
    const std::pair<const char *, quint32> files[] = { { "alwa_20240517_120000_F", 600000 },
        { "alwa_20240517_120100_F", 10000 }, { "alwa_20240517_121100_F", 60000 },
        { "alwa_20240517_121300_F", 0 }, // no movie header: only the gap joins
        { "alwa_20240517_121400_F", 60000 }, { "alwa_20240517_121700_F", 60000 },
        { "alwa_20240517_121000_R", 60000 } };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVector<TRVMediaPtr> medias;
    for (const auto &[name, milliseconds] : files) {
        const QString path = dir.filePath(QLatin1String(name) + QStringLiteral(".mp4"));
        // The fields are version and flags, two times, the timescale, the duration and 80 bytes of
        // the rest. With a timescale of 1000 the duration is in milliseconds.
        const QByteArray mvhd = box("mvhd",
            be(0, 4) + be(0, 4) + be(0, 4) + be(1000, 4) + be(milliseconds, 4) + QByteArray(80, '\0'));
        // The lengths are given because the text holds zero bytes, where a plain C string would
        // end. A duration of 0 in the table selects the file that is no movie.
        const QByteArray bytes = milliseconds
            ? box("ftyp", QByteArray("isom\0\0\2\0isom", 12)) + box("moov", mvhd)
            : QByteArray("not a movie");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing writes out what QFile still buffers, before the lookup opens the file by its
        // path.
        file.close();
        medias.append(TRVMedia::mediaWithPath(path));
    }
    TRVMediaList::sortMedias(medias);
    expectSameDrives(medias, movieHeaderLengths(), "files");
    EXPECT_EQ(driveAround(medias, 0, movieHeaderLengths()).members, (QVector<qsizetype> { 0, 1, 3, 4, 5 }));
}
