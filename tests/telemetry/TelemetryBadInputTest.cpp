/*
 * Feeds damaged telemetry files to the reader and checks that it ends with a plain result and
 * bounded work. The tests start from a good file built by telemetryFile(), overwrite sizes, table
 * entries or record text at the offsets its layout reports, and mostly pass the bytes through
 * readBytes(), which also checks that the reader's three sample lists stay equally long. The
 * sparse-file test goes through real paths instead, because its offsets need a file of several
 * gigabytes.
 */
#include "TRVBlackBoxData.h"
#include "TRVMemoryTelemetrySource.h"
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

using namespace telemetrytest;

namespace {

struct Outcome
{
    TRVBlackBoxData::ReadResult result;
    size_t count;
    quint64 bytesRead;
};

Outcome readBytes(const QByteArray &bytes)
{
    TRVMemoryTelemetrySource source(bytes.constData(), size_t(bytes.size()));
    TRVBlackBoxData data;
    const auto result = data.readFromSource(source);
    EXPECT_EQ(data.gSensors().size(), data.gpsData().size());
    EXPECT_EQ(data.gSensorData().size(), data.gpsData().size());
    return { result, data.count(), source.bytesRead() };
}

// Offset of the size field of the first child of moov (mvhd) in a file from telemetryFile().
quint32 moovFirstChild(const QByteArray &bytes)
{
    // The first four bytes are the size of the first box, so they are also the offset of moov; 8
    // more skip moov's own size and type.
    return be32(bytes, 0) + 8;
}

} // namespace

TEST(TelemetryBadInput, EveryTruncationEndsCleanly)
{
    const int n = 4;
    const TelemetryLayout layout = telemetryFile(samples(n));
    for (qsizetype length = 0; length < layout.bytes.size(); ++length) {
        const Outcome outcome = readBytes(layout.bytes.left(length));
        // The limit at tableOffset is four bytes long. Up to a length of tableOffset + 3 at least
        // one of them is cut off, so there is no track; for longer files only the sample count is
        // bounded.
        if (length <= qsizetype(layout.tableOffset + 3)) {
            EXPECT_EQ(outcome.result, TRVBlackBoxData::ReadResult::NoTrack) << length;
        }
        EXPECT_LE(outcome.count, size_t(n)) << length;
    }
}

TEST(TelemetryBadInput, CraftedBoxesAndTables)
{
    const TelemetryLayout layout = telemetryFile(samples(3));
    const quint32 table = layout.tableOffset;
    struct Case
    {
        const char *name;
        std::function<void(QByteArray &)> damage;
        TRVBlackBoxData::ReadResult result;
        size_t count;
    };
    // Entry i lies at table + 16 + 16 * i. A bad entry ends the reading but keeps the samples
    // before it: damage to entry 1 leaves 1 sample, damage to entry 2 leaves 2, and the result is
    // still Read.
    const Case cases[] = {
        { "first box size past the end", [](QByteArray &b) { putBE32(b, 0, 0xfffffff0u); },
            TRVBlackBoxData::ReadResult::NoTrack, 0 },
        { "child size past the end", [](QByteArray &b) { putBE32(b, moovFirstChild(b), 0x7fffffffu); },
            TRVBlackBoxData::ReadResult::NoTrack, 0 },
        // The sum wraps around 32 bits back to offset 0: the walk then reads the ftyp box as a child.
        { "child size wrapping to the start",
            [](QByteArray &b) { putBE32(b, moovFirstChild(b), quint32(0x100000000ull - moovFirstChild(b))); },
            TRVBlackBoxData::ReadResult::NoTrack, 0 },
        // A size of 0 keeps the walk inside mvhd, whose fields then serve as sizes.
        { "zero child size", [](QByteArray &b) { putBE32(b, moovFirstChild(b), 0); },
            TRVBlackBoxData::ReadResult::NoTrack, 0 },
        { "entry past the end", [table](QByteArray &b) { putBE32(b, table + 16 + 16, 0xffffff00u); },
            TRVBlackBoxData::ReadResult::Read, 1 },
        { "entry at the last bytes",
            [table](QByteArray &b) { putBE32(b, table + 16 + 32, quint32(b.size() - 50)); },
            TRVBlackBoxData::ReadResult::Read, 2 },
        { "huge limit, table runs off the end",
            [table](QByteArray &b) {
                // Three samples use entries 0 to 2 and entry 3 closes the table. With the first
                // record's offset in entry 3, that record is read again as a fourth sample.
                putBE32(b, table, 0xffffffffu);
                putBE32(b, table + 16 + 48, be32(b, table + 16)); // no closing entry
            },
            TRVBlackBoxData::ReadResult::Read, 4 },
        { "limit of zero", [table](QByteArray &b) { putBE32(b, table, 0); },
            TRVBlackBoxData::ReadResult::Read, 0 },
    };
    for (const Case &c : cases) {
        QByteArray bytes = layout.bytes;
        c.damage(bytes);
        const Outcome outcome = readBytes(bytes);
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.count, c.count) << c.name;
        // The bound grows with the file size, so a walk that goes over the same boxes again and
        // again fails here even when its result is right.
        EXPECT_LT(outcome.bytesRead, quint64(bytes.size()) * 4 + 4096) << c.name;
    }
}

TEST(TelemetryBadInput, GarbageRecordTextGivesNumbersOrZero)
{
    TelemetryLayout layout = telemetryFile(samples(2));
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = layout.bytes;
        for (quint32 at : layout.recordOffsets) {
            for (int i = 3; i < 111; ++i)
                bytes[qsizetype(at) + i] = char(random.bounded(256));
        }
        EXPECT_EQ(readBytes(bytes).count, 2u);
    }
    // Words and hex that strtod would accept are no numbers here.
    QByteArray bytes = layout.bytes;
    // Each replacement is as long as its field (6, 6 and 11 bytes), so the fields behind it keep
    // their offsets.
    const quint32 at = layout.recordOffsets.at(0);
    bytes.replace(qsizetype(at + 55), 6, "inf   ");
    bytes.replace(qsizetype(at + 63), 6, "0x10  ");
    bytes.replace(qsizetype(at + 69), 11, "nan        ");
    TRVMemoryTelemetrySource source(bytes.constData(), size_t(bytes.size()));
    TRVBlackBoxData data;
    ASSERT_EQ(data.readFromSource(source), TRVBlackBoxData::ReadResult::Read);
    EXPECT_EQ(data.gpsData()[0].data().HDOP, 0.0);
    EXPECT_EQ(data.gpsData()[0].data().SpeedOverGround, 0.0);
    EXPECT_EQ(data.gpsData()[0].data().Latitude, 0.0);
}

TEST(TelemetryBadInput, SeveralGigabyteSparseFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mp4"));
    TelemetryLayout layout = telemetryFile(samples(3));
    // Records near the end of the 32-bit range, in a sparse file of 5 GB.
    const quint32 far[] = { 0x40000000u, 0xc0000000u, 0xffffff00u };
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 0xc0000000 and 0xffffff00 do not fit a signed 32-bit offset, while 0xffffff00 + 111 still
    // stays below 4 GiB.
    for (int i = 0; i < 3; ++i)
        putBE32(layout.bytes, layout.tableOffset + 16 + 16 * quint32(i), far[i]);
    file.write(layout.bytes);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(file.seek(far[i]));
        file.write(formatTelemetryRecord(sample(i)));
    }
    ASSERT_TRUE(file.resize(5ll << 30));
    file.close();

    TRVBlackBoxData data;
    EXPECT_TRUE(data.ExtractStreamInformation(QFile::encodeName(path).constData()));
    EXPECT_EQ(data.count(), 3u);

    // A hole of gigabytes where the boxes should be.
    const QString empty = dir.filePath(QStringLiteral("hole.mp4"));
    QFile hole(empty);
    ASSERT_TRUE(hole.open(QIODevice::WriteOnly));
    ASSERT_TRUE(hole.resize(3ll << 30));
    hole.close();
    EXPECT_FALSE(data.ExtractStreamInformation(QFile::encodeName(empty).constData()));
}

// Inputs kept from the fuzzer (crashes it found, and corner cases of its corpus) stay in the test run.
TEST(TelemetryBadInput, FuzzFixtures)
{
    const QDir fixtures(QStringLiteral(TELEMETRY_FIXTURES_DIR));
    for (const QString &name : fixtures.entryList(QDir::Files)) {
        QFile file(fixtures.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const Outcome outcome = readBytes(file.readAll());
        // A fixture may or may not hold a track, so the result itself is not checked.
        EXPECT_LE(outcome.count, TRVBlackBoxData::kMaxSamples) << name.toStdString();
    }
}
