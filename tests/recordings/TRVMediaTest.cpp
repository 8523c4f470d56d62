/*
 * Checks what TRVMedia reads from a recording's path alone; the paths are plain text and no file
 * is created. Tables of names give the expected division, time, path parts, sort order and
 * channel. kNameCases serves twice: once for reading single names, and once for comparing every
 * pair of them, so a name added there is tested in both ways.
 */
#include "TRVMedia.h"
#include "QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// One name with the division and time expected from it; fourteen zeros stand for no time.
struct NameCase
{
    const char *fileName;
    int division;
    const char *time; // yyyymmddhhmiss
};

// The limits come in pairs: 1970 passes and 1969 does not, 2700 passes and 2701 does not, minute
// and second 60 pass and 61 does not. One bad field discards the whole time but leaves the
// division. An unknown prefix counts as division 0.
const NameCase kNameCases[] = {
    { "alwa_20231224_235959_F.MP4", 0, "20231224235959" },
    { "motion_20230101_000000_R.mp4", 1, "20230101000000" },
    { "event_20230704_120000_F.avi", 2, "20230704120000" },
    { "alwa_20231324_120000_F.MP4", 0, "00000000000000" }, // month 13
    { "event_20231324_120000_F.MP4", 2, "00000000000000" }, // division stays without a time
    { "motion_20230132_120000_R.MP4", 1, "00000000000000" }, // day 32
    { "alwa_19691231_235959_F.MP4", 0, "00000000000000" },
    { "alwa_27010101_000000_F.MP4", 0, "00000000000000" },
    { "alwa_19700101_000000_F.MP4", 0, "19700101000000" },
    { "alwa_27001231_000000_F.MP4", 0, "27001231000000" },
    { "alwa_20230101_240000_F.MP4", 0, "20230101240000" }, // hour 24 passes
    { "alwa_20230101_236060_F.MP4", 0, "20230101236060" }, // minute and second 60 pass
    { "alwa_20230101_246161_F.MP4", 0, "00000000000000" },
    { "abcd_20230101_120000_F.MP4", 0, "00000000000000" }, // no known prefix
    { "alwa_20230101_120000_F_copy.MP4", 0, "00000000000000" },
    { "alwa_20230101_12000_F.MP4", 0, "00000000000000" },
    { "alwa_20230101-120000_X.MP4", 0, "20230101120000" }, // separator and channel are not read
    { "alwa_2023010a_120000_F.MP4", 0, "00000000000000" }, // day "0a" reads 0
    { "alwa_20230101_1a0000_F.MP4", 0, "20230101010000" }, // hour "1a" reads 1
    { "alwa_2023+101_120000_F.MP4", 0, "20230101120000" }, // "+1" is a number
    { "alwa_2023 101_120000_F.MP4", 0, "00000000000000" }, // " 1" does not begin with one
    { "alwa_20231224_235959_F", 0, "20231224235959" }, // no extension
};

TEST(TRVMedia, readsDivisionAndTimeFromTheName)
{
    for (const NameCase &c : kNameCases) {
        SCOPED_TRACE(c.fileName);
        const TRVMedia media(QStringLiteral("/card/") + QLatin1String(c.fileName));
        EXPECT_EQ(media.mediaDivision(), c.division);
        EXPECT_EQ(media.yyyymmddhhmiss(), QLatin1String(c.time));
        // Exactly one of the three may be true. The name with the unknown prefix abcd also answers
        // as always, because its division is 0.
        EXPECT_EQ(media.isAlwaysMedia(), c.division == 0);
        EXPECT_EQ(media.isMotionMedia(), c.division == 1);
        EXPECT_EQ(media.isEventMedia(), c.division == 2);
    }
}

TEST(TRVMedia, keepsTheSixTimeFields)
{
    const TRVMedia media(QStringLiteral("/card/alwa_20231224_235959_F.MP4"));
    EXPECT_EQ(media.year(), 2023);
    EXPECT_EQ(media.month(), 12);
    EXPECT_EQ(media.day(), 24);
    EXPECT_EQ(media.hour(), 23);
    EXPECT_EQ(media.minute(), 59);
    EXPECT_EQ(media.second(), 59);

    const TRVMedia invalid(QStringLiteral("/card/alwa_20231324_120000_F.MP4"));
    // Month 13 also clears the valid year 2023, day 24 and hour 12: there is no partly filled
    // time.
    EXPECT_EQ(invalid.year() + invalid.month() + invalid.day(), 0);
    EXPECT_EQ(invalid.hour() + invalid.minute() + invalid.second(), 0);
}

struct PathCase
{
    QString given;
    QString path, mediaName, extension, dir, fileName;
};

TEST(TRVMedia, splitsAndNormalisesThePath)
{
    // A relative path is completed with the current folder, so the expected texts have to be built
    // at run time.
    const QString cwd = QDir::currentPath();
    // Doubled slashes, single dots and x/.. must vanish from the path. The extension starts after
    // the last dot, so alwa.x.mp4 splits into alwa.x and mp4. For a file at the top, the folder is
    // a slash, not an empty text.
    const PathCase cases[] = {
        { QStringLiteral("/card/DCIM/alwa_20231224_235959_F.MP4"),
            QStringLiteral("/card/DCIM/alwa_20231224_235959_F.MP4"), QStringLiteral("alwa_20231224_235959_F"),
            QStringLiteral("MP4"), QStringLiteral("/card/DCIM"),
            QStringLiteral("alwa_20231224_235959_F.MP4") },
        { QStringLiteral("/card//DCIM/./x/../event_20230704_120000_R.avi"),
            QStringLiteral("/card/DCIM/event_20230704_120000_R.avi"),
            QStringLiteral("event_20230704_120000_R"), QStringLiteral("avi"), QStringLiteral("/card/DCIM"),
            QStringLiteral("event_20230704_120000_R.avi") },
        { QStringLiteral("/alwa.x.mp4"), QStringLiteral("/alwa.x.mp4"), QStringLiteral("alwa.x"),
            QStringLiteral("mp4"), QStringLiteral("/"), QStringLiteral("alwa.x.mp4") },
        { QStringLiteral("DCIM/a.mp4"), cwd + QStringLiteral("/DCIM/a.mp4"), QStringLiteral("a"),
            QStringLiteral("mp4"), cwd + QStringLiteral("/DCIM"), QStringLiteral("a.mp4") },
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const TRVMediaPtr media = TRVMedia::mediaWithPath(c.given);
        EXPECT_EQ(media->path(), c.path);
        EXPECT_EQ(media->mediaName(), c.mediaName);
        EXPECT_EQ(media->extension(), c.extension);
        EXPECT_EQ(media->dir(), c.dir);
        EXPECT_EQ(media->fileName(), c.fileName);
    }
}

// Reduces a comparison result to -1, 0 or 1, because the tests rely on its sign and not on its
// size.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

struct OrderCase
{
    const char *first;
    const char *second;
    int expected; // sign of first.compareDate(second)
};

TEST(TRVMedia, ordersByStartThenEventMotionAlways)
{
    // Time decides before division: an event without a time precedes an abcd recording that has
    // one. Channel and extension do not count, so those pairs are equal. Hour 24 is not carried
    // over, so it stays before midnight of the next day.
    const OrderCase cases[] = {
        { "alwa_20230101_120000_F.MP4", "alwa_20230101_120001_F.MP4", -1 },
        { "alwa_20230102_000000_F.MP4", "alwa_20230101_235959_F.MP4", 1 },
        { "event_20230101_120000_F.MP4", "alwa_20230101_120000_F.MP4", -1 },
        { "alwa_20230101_120000_F.MP4", "event_20230101_120000_F.MP4", 1 },
        { "motion_20230101_120000_F.MP4", "alwa_20230101_120000_F.MP4", -1 },
        { "event_20230101_120000_F.MP4", "motion_20230101_120000_F.MP4", -1 },
        { "alwa_20230101_120000_F.MP4", "alwa_20230101_120000_R.MP4", 0 },
        { "alwa_20230101_120000_F.MP4", "alwa_20230101_120000_F.avi", 0 },
        { "alwa_20231399_999999_F.MP4", "alwa_19700101_000000_F.MP4", -1 }, // no time before any time
        { "alwa_20230101_240000_F.MP4", "alwa_20230102_000000_F.MP4", -1 },
        { "event_20231399_999999_F.MP4", "abcd_20230101_120000_F.MP4", -1 },
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        const TRVMedia first(QStringLiteral("/c/") + QLatin1String(c.first));
        const TRVMedia second(QStringLiteral("/c/") + QLatin1String(c.second));
        EXPECT_EQ(sign(first.compareDate(second)), c.expected);
        // Swapping the two must reverse the sign and leave 0 as it is; a sort cannot work with a
        // comparison that contradicts itself.
        EXPECT_EQ(sign(second.compareDate(first)), -c.expected);
    }
}

// The comparison must order exactly like the yyyymmddhhmiss texts, for every pair of names.
TEST(TRVMedia, ordersTimesLikeTheirTexts)
{
    // The pairs include each name with itself, which must give 0.
    for (const NameCase &a : kNameCases) {
        for (const NameCase &b : kNameCases) {
            const TRVMedia first(QStringLiteral("/c/") + QLatin1String(a.fileName));
            const TRVMedia second(QStringLiteral("/c/") + QLatin1String(b.fileName));
            // The texts all have fourteen digits, so their alphabetical order is the order of the
            // times.
            const int byText = sign(first.yyyymmddhhmiss().compare(second.yyyymmddhhmiss()));
            // At equal times the higher division comes first, hence second minus first. For alwa
            // (0) against event (2) this gives 2, so alwa sorts after the event.
            const int expected = byText != 0 ? byText : sign(second.mediaDivision() - first.mediaDivision());
            EXPECT_EQ(sign(first.compareDate(second)), expected) << a.fileName << " vs " << b.fileName;
        }
    }
}

TEST(TRVMedia, mediaDirectionFromTheItemPath)
{
    // The channel is read from the end of the path: underscore, letter and mp4 extension, with
    // letter and extension in either case. An F with the AVI extension is therefore unknown, and
    // so is R.MP4, which has no underscore, while _R.MP4 alone is enough.
    const struct
    {
        QUrl url;
        int direction;
    } cases[] = {
        { QUrl::fromLocalFile(QStringLiteral("/card/alwa_20230101_120000_R.MP4")), TRVMediaDirectionRear },
        { QUrl::fromLocalFile(QStringLiteral("/card/alwa_20230101_120000_r.mp4")), TRVMediaDirectionRear },
        { QUrl::fromLocalFile(QStringLiteral("/card/alwa_20230101_120000_F.MP4")), TRVMediaDirectionFront },
        { QUrl::fromLocalFile(QStringLiteral("/card/alwa_20230101_120000_f.Mp4")), TRVMediaDirectionFront },
        { QUrl::fromLocalFile(QStringLiteral("/card/alwa_20230101_120000_F.AVI")), TRVMediaDirectionUnknown },
        { QUrl::fromLocalFile(QStringLiteral("/card/alwa_20230101_120000_X.MP4")), TRVMediaDirectionUnknown },
        { QUrl::fromLocalFile(QStringLiteral("_R.MP4")), TRVMediaDirectionRear },
        { QUrl::fromLocalFile(QStringLiteral("R.MP4")), TRVMediaDirectionUnknown },
        { QUrl(), TRVMediaDirectionUnknown },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        EXPECT_EQ(mediaDirection(c.url), c.direction);
    }
}

TEST(TRVMedia, ChannelLetterOfTheNameInEitherCase)
{
    // These names have no extension, so the underscore and the letter must be the last two
    // characters. Without the underscore, as in 120000F, the channel stays unknown.
    const struct
    {
        const char *name;
        TRVMediaDirection direction;
    } cases[] = {
        { "alwa_20230101_120000_F", TRVMediaDirectionFront },
        { "alwa_20230101_120000_f", TRVMediaDirectionFront },
        { "event_20230101_120000_R", TRVMediaDirectionRear },
        { "event_20230101_120000_r", TRVMediaDirectionRear },
        { "alwa_20230101_120000_X", TRVMediaDirectionUnknown },
        { "alwa_20230101_120000F", TRVMediaDirectionUnknown },
        { "_R", TRVMediaDirectionRear },
        { "R", TRVMediaDirectionUnknown },
        { "", TRVMediaDirectionUnknown },
    };
    for (const auto &c : cases)
        EXPECT_EQ(mediaNameDirection(QString::fromLatin1(c.name)), c.direction) << c.name;
}

} // namespace
