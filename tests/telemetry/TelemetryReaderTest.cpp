/*
 * Checks the reader against files made by the writer: field values, the rules that end a table,
 * how much is read, and what a failure leaves behind. Most tests build the bytes with
 * telemetryFile(), patch them at layout offsets if needed and read them from memory; the last two
 * use real files, one of them cut short while it is open. One TRVBlackBoxData can be read into
 * again, and a failed read has to drop the earlier samples.
 */
#include "TRVBlackBoxData.h"
#include "TRVFileTelemetrySource.h"
#include "TRVMemoryTelemetrySource.h"
#include "TelemetryRecordLayout.h"
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace telemetrytest;

namespace {

TRVBlackBoxData::ReadResult readBytes(TRVBlackBoxData &data, const QByteArray &bytes)
{
    TRVMemoryTelemetrySource source(bytes.constData(), size_t(bytes.size()));
    return data.readFromSource(source);
}

} // namespace

TEST(TelemetryReader, ReadsBackWhatTheWriterWrote)
{
    QVector<TelemetrySample> written = samples(5);
    written[1].NS = 'S';
    written[1].EW = 'W';
    written[2].unit = 1;
    const TelemetryLayout layout = telemetryFile(written);
    TRVBlackBoxData data;
    ASSERT_EQ(readBytes(data, layout.bytes), TRVBlackBoxData::ReadResult::Read);
    ASSERT_EQ(data.count(), 5u);
    ASSERT_EQ(data.gSensorData().size(), 5u);
    ASSERT_EQ(data.gpsData().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const TelemetrySample &s = written.at(i);
        const auto g = data.gSensorData()[size_t(i)].data();
        EXPECT_EQ(g.X, s.X);
        EXPECT_EQ(g.Y, s.Y);
        EXPECT_EQ(g.Z, s.Z);
        EXPECT_EQ(g.T, s.T);
        const auto gps = data.gpsData()[size_t(i)].data();
        // The record text holds positions with four decimals, so the expected value goes through
        // the same rounding; index * 0.01 need not be exact in a double.
        EXPECT_DOUBLE_EQ(gps.Latitude, QByteArray::number(s.latitude, 'f', 4).toDouble());
        EXPECT_DOUBLE_EQ(gps.Longitude, QByteArray::number(s.longitude, 'f', 4).toDouble());
        EXPECT_DOUBLE_EQ(gps.HDOP, s.hdop);
        EXPECT_DOUBLE_EQ(gps.SpeedOverGround, s.speed);
        EXPECT_EQ(gps.NS, s.NS);
        EXPECT_EQ(gps.EW, s.EW);
        EXPECT_EQ(gps.SatelliteUsedCount, s.satellites);
        EXPECT_EQ(gps.unit, s.unit);
    }
    EXPECT_TRUE(data.gpsData()[2].isMilesPerHour());
}

TEST(TelemetryReader, GSensorInGFromRecordText)
{
    TelemetrySample s = sample(0);
    s.X = 256;
    s.Y = -128;
    s.Z = 0;
    const QByteArray record = formatTelemetryRecord(s);
    ASSERT_EQ(record.size(), 111);
    // The three axes take five characters each, with sign and zero padding, at bytes 30, 35 and
    // 40.
    EXPECT_EQ(record.mid(30, 15), QByteArray("+0256-0128+0000"));

    TRVBlackBoxData data;
    ASSERT_EQ(readBytes(data, telemetryFile({ s }).bytes), TRVBlackBoxData::ReadResult::Read);
    ASSERT_EQ(data.count(), 1u);
    // Raw values are divided by 256: 256 gives 1.0 and -128 gives -0.5. These floats are exact, so
    // plain equality works.
    EXPECT_EQ(data.gSensors()[0].x(), 1.0f);
    EXPECT_EQ(data.gSensors()[0].y(), -0.5f);
    EXPECT_EQ(data.gSensors()[0].z(), 0.0f);
}

TEST(TelemetryReader, LatitudeHemisphereAndUnitAsStored)
{
    struct Case
    {
        QByteArray unitText;
        int unit;
    };
    // The unit is two characters at byte 61. Text that does not start as a number gives 0, so "x1"
    // is 0 and not 1, while 2 is passed on as it is.
    for (const Case &c : { Case { " 1", 1 }, Case { " 0", 0 }, Case { " 2", 2 }, Case { "x1", 0 } }) {
        TelemetryLayout layout = telemetryFile({ sample(0) });
        const quint32 at = layout.recordOffsets.at(0);
        layout.bytes.replace(qsizetype(at + 69), 11, "  3735.1234");
        layout.bytes[qsizetype(at + 80)] = 'N';
        layout.bytes.replace(qsizetype(at + 61), 2, c.unitText);
        TRVBlackBoxData data;
        ASSERT_EQ(readBytes(data, layout.bytes), TRVBlackBoxData::ReadResult::Read);
        ASSERT_EQ(data.count(), 1u);
        EXPECT_DOUBLE_EQ(data.gpsData()[0].data().Latitude, 3735.1234);
        EXPECT_EQ(data.gpsData()[0].data().NS, 'N');
        EXPECT_EQ(int(data.gpsData()[0].data().unit), c.unit) << c.unitText.constData();
    }
}

TEST(TelemetryReader, ThirdEntryOfZeroGivesTwoSamples)
{
    TelemetryLayout layout = telemetryFile(samples(5));
    // A zero offset closes the table even though entries 3 and 4 behind it still point at records.
    putBE32(layout.bytes, layout.tableOffset + 16 + 2 * 16, 0);
    TRVBlackBoxData data;
    ASSERT_EQ(readBytes(data, layout.bytes), TRVBlackBoxData::ReadResult::Read);
    EXPECT_EQ(data.count(), 2u);
}

TEST(TelemetryReader, EmptyTableIsReadWithoutSamples)
{
    TRVBlackBoxData data;
    EXPECT_EQ(readBytes(data, telemetryFile({}).bytes), TRVBlackBoxData::ReadResult::Read);
    EXPECT_EQ(data.count(), 0u);
}

TEST(TelemetryReader, FailedWalkLeavesTheStoreEmpty)
{
    const QByteArray good = telemetryFile(samples(3)).bytes;
    // The second box is not "moov" (media data first), or the brand is not "isom".
    QByteArray mdatFirst = good;
    mdatFirst.replace(good.indexOf("moov"), 4, "mdat");
    QByteArray otherBrand = good;
    // The brand follows the 4-byte size and 4-byte type of the first box, hence offset 8.
    otherBrand.replace(8, 4, "mp42");
    for (const QByteArray &bad : { mdatFirst, otherBrand }) {
        TRVBlackBoxData data;
        // A good read comes first so that there are three samples for the failed one to clear.
        ASSERT_EQ(readBytes(data, good), TRVBlackBoxData::ReadResult::Read);
        ASSERT_EQ(data.count(), 3u);
        EXPECT_EQ(readBytes(data, bad), TRVBlackBoxData::ReadResult::NoTrack);
        EXPECT_TRUE(data.gSensors().empty());
        EXPECT_TRUE(data.gSensorData().empty());
        EXPECT_TRUE(data.gpsData().empty());
    }
}

TEST(TelemetryReader, ReadsOnlyTheWalkTableAndRecords)
{
    const int n = 7;
    const QByteArray bytes = telemetryFile(samples(n)).bytes;
    TRVMemoryTelemetrySource source(bytes.constData(), size_t(bytes.size()));
    TRVBlackBoxData data;
    ASSERT_EQ(data.readFromSource(source), TRVBlackBoxData::ReadResult::Read);
    // 60 bytes of box sizes and types, then 4 + 111 per entry, the closing entry included.
    EXPECT_EQ(source.bytesRead(), 60u + (n + 1) * (4u + 111u));
}

TEST(TelemetryReader, FilesByPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    ASSERT_TRUE(writeTelemetryFile(path, samples(4)));
    TRVBlackBoxData data;
    EXPECT_TRUE(data.ExtractStreamInformation(QFile::encodeName(path).constData()));
    EXPECT_EQ(data.count(), 4u);

    EXPECT_FALSE(data.ExtractStreamInformation(
        QFile::encodeName(dir.filePath(QStringLiteral("none.mp4"))).constData()));
    EXPECT_EQ(data.count(), 0u);
    // A folder exists but cannot be read as a file, so it counts as CannotOpen, as does a null
    // path.
    EXPECT_EQ(data.readStreamInformation(QFile::encodeName(dir.path()).constData()),
        TRVBlackBoxData::ReadResult::CannotOpen);
    EXPECT_EQ(data.readStreamInformation(nullptr), TRVBlackBoxData::ReadResult::CannotOpen);
}

// The file is mapped: a file cut short after it was opened (a card pulled, another program
// writing) makes the reads past its new end fail, as they would by position, and the process
// goes on; an empty file is opened and has no track.
TEST(TelemetryReader, FileCutShortWhileOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    ASSERT_TRUE(writeTelemetryFile(path, samples(300)));
    const QByteArray native = QFile::encodeName(path);
    TRVFileTelemetrySource source(native.constData());
    ASSERT_TRUE(source.isOpen());
    const std::uint64_t size = source.size();
    // The cut at 4096 has to take whole pages away, since touching a mapped page past the end of
    // the file raises SIGBUS instead of returning an error.
    ASSERT_GT(size, 3 * 4096u);
    char bytes[111];
    ASSERT_TRUE(source.readAt(size - sizeof bytes, bytes, sizeof bytes));
    // One byte further on, the last byte of the read lies past the end, and the whole read is
    // refused.
    EXPECT_FALSE(source.readAt(size - sizeof bytes + 1, bytes, sizeof bytes));

    QFile file(path);
    ASSERT_TRUE(file.resize(4096));
    EXPECT_TRUE(source.readAt(0, bytes, sizeof bytes));
    EXPECT_FALSE(source.readAt(size - sizeof bytes, bytes, sizeof bytes));
    EXPECT_FALSE(source.readAt(2 * 4096, bytes, sizeof bytes));
    TRVBlackBoxData data;
    data.readFromSource(source);
    // 300 records need 33300 bytes and 4096 bytes hold at most 36, so the read cannot return them
    // all.
    EXPECT_LT(data.count(), 300u);

    ASSERT_TRUE(file.resize(0));
    EXPECT_EQ(data.readFromSource(source), TRVBlackBoxData::ReadResult::NoTrack);
    EXPECT_EQ(data.readStreamInformation(native.constData()), TRVBlackBoxData::ReadResult::NoTrack);
}
