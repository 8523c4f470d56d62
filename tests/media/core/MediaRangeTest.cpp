/*
 * Checks how a span of the camera's clock is turned into pieces of recordings, with gaps and
 * unreadable files listed beside them. The tests fill a Library with file names and lengths in
 * seconds, pass its list and lookup to the selection, and compare the pieces in milliseconds from
 * the start of their own recording. Start, direction and mode are given by the file names alone,
 * so a changed name changes the expected timeline.
 */
#include "MediaRange.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Milliseconds of the camera's clock for 2024-05-17 at h:m:s.
qint64 at(int h, int m, int s)
{
    // 19860 days lie between 1970-01-01 and that date, and no time zone is applied. The cast has
    // to come first: the result, about 1.7e12, does not fit in 32 bits.
    return (qint64(19860) * 86400 + h * 3600 + m * 60 + s) * 1000;
}

struct Library
{
    QVector<TRVMediaPtr> medias;
    QHash<QString, double> lengths;

    Library &add(const QString &name, double seconds)
    {
        medias.append(TRVMedia::mediaWithPath(QStringLiteral("/card/") + name));
        lengths.insert(name, seconds);
        return *this;
    }
    TRVLengthLookup lookup() const
    {
        // The lookup keeps a pointer to this Library, so the Library must outlive it. A name that
        // was never added gives -1, the same value the last test uses for a recording whose length
        // cannot be read.
        return [this](const TRVMedia &media) { return lengths.value(media.fileName(), -1.0); };
    }
};

struct Expected
{
    const char *name;
    qint64 fromMs;
    qint64 toMs;
    bool endsAtMark;
};

void expectPieces(const MediaRangeSelection &selection, std::initializer_list<Expected> expected)
{
    // A mismatch here returns from this helper only, not from the calling test, and keeps at()
    // below from running past the end of the pieces.
    ASSERT_EQ(selection.pieces.size(), qsizetype(expected.size()));
    qsizetype i = 0;
    for (const Expected &e : expected) {
        const MediaRangePiece &piece = selection.pieces.at(i++);
        EXPECT_EQ(piece.media->fileName(), QLatin1String(e.name));
        EXPECT_EQ(piece.fromMs, e.fromMs) << e.name;
        EXPECT_EQ(piece.toMs, e.toMs) << e.name;
        EXPECT_EQ(piece.endsAtMark, e.endsAtMark) << e.name;
    }
}

// Front recordings run without a break from 8:29:30 to 8:30:15, with an event from 8:30:08 to
// 8:30:18 over their end. The rear channel has nothing before 8:29:45.
Library drive()
{
    Library library;
    library.add(QStringLiteral("alwa_20240517_082930_F.mp4"), 15)
        .add(QStringLiteral("alwa_20240517_082945_F.mp4"), 15)
        .add(QStringLiteral("alwa_20240517_083000_F.mp4"), 15)
        .add(QStringLiteral("event_20240517_083008_F.mp4"), 10)
        .add(QStringLiteral("alwa_20240517_082945_R.mp4"), 15)
        .add(QStringLiteral("alwa_20240517_083000_R.mp4"), 15);
    return library;
}

TEST(MediaRange, JoinsBackToBackRecordingsAndEndsAtTheMark)
{
    const Library library = drive();
    const MediaRangeSelection selection = selectMediaRange(library.medias, library.lookup(),
        TRVMediaDirectionFront, TRVMedia::Always, at(8, 29, 40), at(8, 30, 5));
    // 8:29:40 is 10 s into the first file and 8:30:05 is 5 s into the third. Only the last piece
    // stops before its recording does, so only that one ends at the mark.
    expectPieces(selection,
        { { "alwa_20240517_082930_F.mp4", 10000, 15000, false },
            { "alwa_20240517_082945_F.mp4", 0, 15000, false },
            { "alwa_20240517_083000_F.mp4", 0, 5000, true } });
    EXPECT_TRUE(selection.gaps.isEmpty());
}

TEST(MediaRange, TheChosenModeOnlyWhereEventAndAlwaysOverlap)
{
    const Library library = drive();
    const MediaRangeSelection events = selectMediaRange(library.medias, library.lookup(),
        TRVMediaDirectionFront, TRVMedia::Event, at(8, 30, 5), at(8, 30, 12));
    // The event starts 3 s after the range does, which leaves a gap although an always recording
    // covers that time. Its piece stops at 8:30:12, 4 s in.
    expectPieces(events, { { "event_20240517_083008_F.mp4", 0, 4000, true } });
    ASSERT_EQ(events.gaps.size(), 1);
    EXPECT_EQ(events.gaps[0].fromMs, at(8, 30, 5));
    EXPECT_EQ(events.gaps[0].toMs, at(8, 30, 8));

    // At 8:30:09 both an always recording and the event are running, and always wins.
    EXPECT_EQ(divisionCoveringStart(library.medias, library.lookup(), at(8, 30, 9), at(8, 30, 12)),
        std::optional<int>(TRVMedia::Always));
    // Past the always recordings only the event covers the start.
    Library eventOnly;
    eventOnly.add(QStringLiteral("event_20240517_083008_F.mp4"), 10);
    EXPECT_EQ(divisionCoveringStart(eventOnly.medias, eventOnly.lookup(), at(8, 30, 9), at(8, 30, 12)),
        std::optional<int>(TRVMedia::Event));
}

TEST(MediaRange, AStartInAGapAndAMissingRearPart)
{
    const Library library = drive();
    const MediaRangeSelection rear = selectMediaRange(library.medias, library.lookup(), TRVMediaDirectionRear,
        TRVMedia::Always, at(8, 29, 35), at(8, 30, 20));
    expectPieces(rear,
        { { "alwa_20240517_082945_R.mp4", 0, 15000, false },
            { "alwa_20240517_083000_R.mp4", 0, 15000, false } });
    // Both ends of the range are uncovered: 10 s before the first rear recording and 5 s after the
    // last one, which ends at 8:30:15.
    ASSERT_EQ(rear.gaps.size(), 2);
    EXPECT_EQ(rear.gaps[0].fromMs, at(8, 29, 35));
    EXPECT_EQ(rear.gaps[0].toMs, at(8, 29, 45));
    EXPECT_EQ(rear.gaps[1].fromMs, at(8, 30, 15));
    EXPECT_EQ(rear.gaps[1].toMs, at(8, 30, 20));
    // The mode of a range that starts in a gap is that of the first recording in it.
    EXPECT_EQ(divisionCoveringStart(library.medias, library.lookup(), at(8, 29, 20), at(8, 29, 50)),
        std::optional<int>(TRVMedia::Always));
}

TEST(MediaRange, AnOverlappingRecordingCutsTheOneBeforeShort)
{
    Library library;
    library.add(QStringLiteral("alwa_20240517_082930_F.mp4"), 16.5)
        .add(QStringLiteral("alwa_20240517_082945_F.mp4"), 15)
        .add(QStringLiteral("alwa_20240517_082950_F.mp4"), 3); // inside the one before
    const MediaRangeSelection selection = selectMediaRange(library.medias, library.lookup(),
        TRVMediaDirectionFront, TRVMedia::Always, at(8, 29, 30), at(8, 30, 0));
    // The first file lasts 16.5 s but the next starts after 15 s, so its last 1.5 s are dropped
    // and no moment plays twice. The second ends exactly at 8:30:00 by itself, which does not
    // count as ending at the mark. The third adds no piece.
    expectPieces(selection,
        { { "alwa_20240517_082930_F.mp4", 0, 15000, false },
            { "alwa_20240517_082945_F.mp4", 0, 15000, false } });
}

TEST(MediaRange, NothingCoversTheRangeAndUnreadableRecordings)
{
    Library library;
    library
        .add(QStringLiteral("alwa_20240517_082930_F.mp4"), -1) // no movie header
        .add(QStringLiteral("alwa_20240517_082930_F.avi"), 15)
        .add(QStringLiteral("alwa_20240517_082930_X.mp4"), 15);
    const MediaRangeSelection selection = selectMediaRange(library.medias, library.lookup(),
        TRVMediaDirectionFront, TRVMedia::Always, at(8, 29, 30), at(8, 29, 40));
    EXPECT_TRUE(selection.isEmpty());
    // Only the file with the negative length is reported. The other extension and the unknown
    // channel letter are passed over without a mention.
    ASSERT_EQ(selection.unreadable.size(), 1);
    ASSERT_EQ(selection.gaps.size(), 1);
    EXPECT_EQ(selection.gaps[0].toMs - selection.gaps[0].fromMs, 10000);
    EXPECT_EQ(
        divisionCoveringStart(library.medias, library.lookup(), at(8, 29, 30), at(8, 29, 40)), std::nullopt);
}

} // namespace
