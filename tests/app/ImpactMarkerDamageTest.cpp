// The background pass over a new list's movie headers also marks the recordings that were not closed.
#include "TRVImpactMarker.h"

#include "TestClips.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ImpactMarkerDamage, MarksTheRecordingsThatWereNotClosed)
{
    QTemporaryDir dir;
    const QString healthy = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    const QString cut = dir.filePath(QStringLiteral("alwa_20240517_083100_F.mp4"));
    ASSERT_TRUE(testsupport::makeTestClip(healthy, QSize(160, 120), 2.0));
    QFile source(healthy);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile damaged(cut);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    ASSERT_EQ(damaged.write(bytes.left(bytes.size() * 2 / 3)), bytes.size() * 2 / 3);
    damaged.close();

    TRVImpactMarker marker;
    QSignalSpy finished(&marker, &TRVImpactMarker::finished);
    QSignalSpy changed(&marker, &TRVImpactMarker::damagedRowsChanged);
    marker.start({ TRVMedia::mediaWithPath(healthy), TRVMedia::mediaWithPath(cut) });
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(marker.damagedRows(), (QSet<qint64> { 1 }));
    ASSERT_EQ(changed.count(), 1);
    marker.cancel();
    EXPECT_TRUE(marker.damagedRows().isEmpty());
}
