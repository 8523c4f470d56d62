/*
 * Checks how the front and rear recordings of one moment are paired, and how stepping through the
 * list treats such pairs. Recordings are made from path texts without any files. The twin search
 * gets a list sorted by TRVMediaList::sortMedias, while the stepping test keeps the rows exactly
 * as written, so that it controls which camera comes first. In both, an index of -1 stands for no
 * recording.
 */
#include "TwinRecordings.h"
#include "TRVMediaList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TwinCase
{
    const char *what;
    QStringList paths; // sorted as the library sorts them
    // Counts in paths as written above, not in the sorted list; a value past the end tests an
    // index outside the list.
    int index;
    const char *twin; // path of the twin, nullptr for none
};

// Sorts even though the cases are written in order, so that the search gets a list in the
// library's real order.
QVector<TRVMediaPtr> library(const QStringList &paths)
{
    QVector<TRVMediaPtr> medias;
    for (const QString &path : paths)
        medias << TRVMedia::mediaWithPath(path);
    TRVMediaList::sortMedias(medias);
    return medias;
}

} // namespace

TEST(TwinRecordingsTest, FindsTheOtherChannelOfTheSameModeAndMomentInTheSameFolder)
{
    const QString f = QStringLiteral("/card/alwa_20240101_120000_F.mp4");
    const QString r = QStringLiteral("/card/alwa_20240101_120000_R.mp4");
    // A twin has to match in folder, mode, time and extension and differ in the channel letter.
    // The case of the extension does not matter: an f.MP4 finds its r.mp4. Unreadable times are no
    // obstacle as long as the names match, but a name with the letter X has no twin even next to a
    // matching R.
    const TwinCase cases[] = {
        { "front to rear", { f, r }, 0, "/card/alwa_20240101_120000_R.mp4" },
        { "rear to front", { f, r }, 1, "/card/alwa_20240101_120000_F.mp4" },
        { "missing twin", { f, QStringLiteral("/card/alwa_20240101_120100_R.mp4") }, 0, nullptr },
        { "twin in another mode",
            { f, QStringLiteral("/card/event_20240101_120000_R.mp4"),
                QStringLiteral("/card/motion_20240101_120000_R.mp4") },
            0, nullptr },
        { "same time on another day", { f, QStringLiteral("/card/alwa_20240102_120000_R.mp4") }, 0, nullptr },
        { "twin in another folder", { f, QStringLiteral("/card/copy/alwa_20240101_120000_R.mp4") }, 0,
            nullptr },
        { "among other recordings of the same moment",
            { QStringLiteral("/card/event_20240101_120000_F.mp4"),
                QStringLiteral("/card/event_20240101_120000_R.mp4"),
                QStringLiteral("/card/copy/alwa_20240101_120000_R.mp4"), f, r },
            4, "/card/alwa_20240101_120000_F.mp4" },
        { "lower-case channel and extension",
            { QStringLiteral("/card/alwa_20240101_120000_f.MP4"),
                QStringLiteral("/card/alwa_20240101_120000_r.mp4") },
            0, "/card/alwa_20240101_120000_r.mp4" },
        { "mp4 and avi are no twins", { f, QStringLiteral("/card/alwa_20240101_120000_R.avi") }, 0, nullptr },
        { "no channel letter",
            { QStringLiteral("/card/alwa_20240101_120000_X.mp4"),
                QStringLiteral("/card/alwa_20240101_120000_R.mp4") },
            0, nullptr },
        { "unreadable times with twin names",
            { QStringLiteral("/card/alwa_20231324_120000_F.mp4"),
                QStringLiteral("/card/alwa_20231324_120000_R.mp4") },
            0, "/card/alwa_20231324_120000_R.mp4" },
        { "outside the list", { f, r }, 2, nullptr },
    };
    for (const TwinCase &c : cases) {
        const QVector<TRVMediaPtr> medias = library(c.paths);
        // The case's index is of its recording in the given order; find it in the sorted list.
        qint64 index = c.index;
        // An index outside the given paths is passed on unchanged, because there is no path to
        // look up; for the last case, 2 reaches the search in a list of two.
        if (c.index < c.paths.size()) {
            for (qint64 i = 0; i < medias.size(); ++i) {
                if (medias.at(i)->path() == c.paths.at(c.index))
                    index = i;
            }
        }
        const qint64 twin = twinMediaIndex(medias, index);
        // When a twin is expected but none is found, an empty text is compared instead of calling
        // at(-1), so the case fails with its description and the remaining ones still run.
        if (!c.twin)
            EXPECT_EQ(twin, -1) << c.what;
        else
            EXPECT_EQ(twin >= 0 ? medias.at(twin)->path() : QString(), QLatin1String(c.twin)) << c.what;
    }
}

TEST(TwinRecordingsTest, TwinNameSwapsOnlyTheChannelLetter)
{
    EXPECT_EQ(
        twinMediaName(QStringLiteral("alwa_20240101_120000_F")), QStringLiteral("alwa_20240101_120000_R"));
    // The new letter keeps the case of the old one, so r becomes f and not F.
    EXPECT_EQ(
        twinMediaName(QStringLiteral("event_20240101_120000_r")), QStringLiteral("event_20240101_120000_f"));
    // A name that does not end in an underscore and a channel letter gives an empty text, even if
    // it is the letter R alone.
    EXPECT_TRUE(twinMediaName(QStringLiteral("alwa_20240101_120000")).isEmpty());
    EXPECT_TRUE(twinMediaName(QStringLiteral("R")).isEmpty());
}

// Front and rear rows of one moment stand in the list in either order.
TEST(TwinRecordingsTest, NextAndPreviousKeepToTheCameraAndSkipTheTwin)
{
    // Builds a row from time and channel: 120015 and R give /card/alwa_20240101_120015_R.mp4.
    const auto path = [](const char *time, char channel) {
        return QStringLiteral("/card/alwa_20240101_%1_%2.mp4")
            .arg(QLatin1String(time))
            .arg(QLatin1Char(channel));
    };
    // A step leaves the current moment, passing over the twin, and then prefers the same camera in
    // the next moment. From row 0, rear at 12:00:00, it skips row 1 and takes row 3, the rear of
    // 12:00:15, over the front in row 2. If that moment lacks the camera, the other one is taken.
    const struct
    {
        const char *what;
        QStringList rows; // in list order
        // A from of -1 means that nothing is loaded: forward then gives row 0, and back gives
        // none.
        int from, step, expected;
    } cases[] = {
        { "rear first: its next is the next rear, not the front of the same moment",
            { path("120000", 'R'), path("120000", 'F'), path("120015", 'F'), path("120015", 'R') }, 0, 1, 3 },
        { "front second: the next front",
            { path("120000", 'R'), path("120000", 'F'), path("120015", 'F'), path("120015", 'R') }, 1, 1, 2 },
        { "back to the rear of the moment before",
            { path("120000", 'R'), path("120000", 'F'), path("120015", 'F'), path("120015", 'R') }, 3, -1,
            0 },
        { "back from the first moment: none",
            { path("120000", 'R'), path("120000", 'F'), path("120015", 'F'), path("120015", 'R') }, 1, -1,
            -1 },
        { "the last moment: none",
            { path("120000", 'R'), path("120000", 'F'), path("120015", 'F'), path("120015", 'R') }, 2, 1,
            -1 },
        { "no more of the camera: the next other one",
            { path("120000", 'F'), path("120000", 'R'), path("120015", 'R') }, 0, 1, 2 },
        { "without a twin, the next row", { path("120000", 'F'), path("120015", 'R'), path("120030", 'F') },
            0, 1, 1 },
        { "without a twin, into a pair by its own camera",
            { path("120000", 'F'), path("120015", 'R'), path("120015", 'F') }, 0, 1, 2 },
        { "nothing loaded: the first row", { path("120000", 'R'), path("120000", 'F') }, -1, 1, 0 },
        { "nothing loaded, back: none", { path("120000", 'R'), path("120000", 'F') }, -1, -1, -1 },
    };
    for (const auto &c : cases) {
        // Left unsorted on purpose: both channels of a moment compare as equal, so either may come
        // first in a real list, and the cases need to fix that order.
        QVector<TRVMediaPtr> medias;
        for (const QString &row : c.rows)
            medias << TRVMedia::mediaWithPath(row);
        EXPECT_EQ(neighbourMediaIndex(medias, c.from, c.step), c.expected) << c.what;
    }
}
