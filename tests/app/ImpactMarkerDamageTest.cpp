// The background pass over a new list's movie headers also marks the recordings that were not closed.
#include "TRVImpactMarker.h"

#include "TestClips.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first two thirds of a recording, as power loss leaves it.
bool writeCutCopy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QFile damaged(to);
    // Multiplying before dividing keeps the integer result exact to the byte: 1000 bytes give 2000
    // / 3 = 666. The end of the file is what gets lost.
    const qint64 kept = bytes.size() * 2 / 3;
    // flush() is part of the result, so a write that fails only when the buffer is emptied still
    // makes the helper return false.
    return damaged.open(QIODevice::WriteOnly) && damaged.write(bytes.left(kept)) == kept && damaged.flush();
}

} // namespace

TEST(ImpactMarkerDamage, MarksTheRecordingsThatWereNotClosed)
{
    QTemporaryDir dir;
    const QString healthy = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    const QString cut = dir.filePath(QStringLiteral("alwa_20240517_083100_F.mp4"));
    ASSERT_TRUE(testsupport::makeTestClip(healthy, QSize(160, 120), 2.0));
    ASSERT_TRUE(writeCutCopy(healthy, cut));

    TRVImpactMarker marker;
    // Both spies are connected before start(), so no signal of the run can be missed.
    QSignalSpy finished(&marker, &TRVImpactMarker::finished);
    QSignalSpy changed(&marker, &TRVImpactMarker::damagedRowsChanged);
    // Rows are positions in this list: 0 is the whole recording and 1 the cut one, which gives the
    // expected set { 1 }.
    marker.start({ TRVMedia::mediaWithPath(healthy), TRVMedia::mediaWithPath(cut) });
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(marker.damagedRows(), (QSet<qint64> { 1 }));
    // Counted before cancel(), which empties the set again: the run itself announced its damaged
    // rows once.
    ASSERT_EQ(changed.count(), 1);
    marker.cancel();
    EXPECT_TRUE(marker.damagedRows().isEmpty());
}

// A library's recordings are marked as its index knows them (the file is not read: here it holds
// neither); a recording the index does not know is read as before.
TEST(ImpactMarkerDamage, MarksIndexedRecordingsFromTheIndexAndReadsTheOthers)
{
    QTemporaryDir dir;
    const QString indexed = dir.filePath(QStringLiteral("2024/alwa_20240517_083000_F.mp4"));
    const QString healthy = dir.filePath(QStringLiteral("2024/alwa_20240517_083100_F.mp4"));
    const QString cut = dir.filePath(QStringLiteral("2024/alwa_20240517_083200_F.mp4"));
    // The folder has to exist before the clips are written into it.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("2024"))));
    for (const QString &path : { indexed, healthy })
        ASSERT_TRUE(testsupport::makeTestClip(path, QSize(160, 120), 2.0));
    // The cut copy is left out of the index below, so it can be found damaged only by reading it.
    ASSERT_TRUE(writeCutCopy(healthy, cut));

    // The indexed file is whole, yet its index row says damaged with two impacts, so row 0 is
    // marked only if the index was believed. Row 2 is damaged in each case. In the last case the
    // folder is already 2024, so the path 2024/... would lie in 2024/2024 and matches none of the
    // files.
    const struct
    {
        const char *what;
        QString folder;
        QSet<qint64> impacts, damaged;
    } cases[] = {
        { "the index knows the first", dir.path(), { 0 }, { 0, 2 } },
        { "no index", QString(), {}, { 2 } },
        { "another library's index", dir.filePath(QStringLiteral("2024")), {}, { 2 } },
    };
    for (const auto &c : cases) {
        TRVIndexedMarks marks;
        marks.folder = c.folder;
        // Without a folder the marks stay empty, which stands for a list that does not come from a
        // library.
        if (!c.folder.isEmpty()) {
            LibraryRecording known;
            known.path = QStringLiteral("2024/alwa_20240517_083000_F.mp4");
            known.damaged = true;
            known.impactCount = 2;
            // Known to the index but with neither mark set, so row 1 must stay unmarked in the
            // first case.
            LibraryRecording healthyKnown;
            healthyKnown.path = QStringLiteral("2024/alwa_20240517_083100_F.mp4");
            marks.recordings = { known, healthyKnown };
        }
        // A new marker for each case keeps the rows of one run out of the next.
        TRVImpactMarker marker;
        QSignalSpy finished(&marker, &TRVImpactMarker::finished);
        marker.start({ TRVMedia::mediaWithPath(indexed), TRVMedia::mediaWithPath(healthy),
                         TRVMedia::mediaWithPath(cut) },
            marks);
        ASSERT_TRUE(finished.wait(30000)) << c.what;
        EXPECT_EQ(marker.impactRows(), c.impacts) << c.what;
        EXPECT_EQ(marker.damagedRows(), c.damaged) << c.what;
    }
}
