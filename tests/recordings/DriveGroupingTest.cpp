#include "DriveGrouping.h"
#include "TRVMediaList.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

struct Clip
{
    const char *name; // base name; ".mp4" is added
    double seconds; // length; negative: unknown
};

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
        lengths.insert(medias.last()->mediaName(), clip.seconds);
    }
    TRVMediaList::sortMedias(medias);
    const QVector<TRVDrive> drives
        = groupDrives(medias, [&](const TRVMedia &media) { return lengths.value(media.mediaName()); });
    std::vector<std::vector<std::string>> names;
    for (const TRVDrive &drive : drives) {
        names.emplace_back();
        for (qsizetype index : drive.members)
            names.back().push_back(medias.at(index)->mediaName().toStdString());
    }
    return names;
}

std::vector<std::vector<std::string>> expected(const std::vector<std::vector<const char *>> &drives)
{
    std::vector<std::vector<std::string>> names;
    for (const auto &drive : drives)
        names.emplace_back(drive.begin(), drive.end());
    return names;
}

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
    EXPECT_EQ(driveOfEachRecording(drives, medias.size()), (QVector<qsizetype> { 0, 1, 1, 2 }));
}

TEST(DriveGrouping, NewestDriveFirstThenOlderOnesAndThoseWithoutATimeLast)
{
    QVector<TRVMediaPtr> medias;
    for (const char *name : { "clip.mp4", "alwa_20240517_080000_F.mp4", "alwa_20240517_080100_F.mp4",
             "alwa_20240517_090000_F.mp4", "alwa_20240517_090100_F.mp4", "alwa_20240517_085000_R.mp4" })
        medias.append(TRVMedia::mediaWithPath(QStringLiteral("/card/") + QLatin1String(name)));
    TRVMediaList::sortMedias(medias);
    const QVector<TRVDrive> drives = groupDrives(medias, [](const TRVMedia &) { return 60.0; });
    QStringList order;
    for (const qsizetype index : newestDrivesFirst(drives))
        order << medias.at(index)->mediaName();
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("alwa_20240517_090000_F"), QStringLiteral("alwa_20240517_090100_F"),
            QStringLiteral("alwa_20240517_085000_R"), QStringLiteral("alwa_20240517_080000_F"),
            QStringLiteral("alwa_20240517_080100_F"), QStringLiteral("clip") }));
    EXPECT_TRUE(newestDrivesFirst({}).isEmpty());
}
