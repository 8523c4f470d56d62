// Reading record files from disk: the byte layout, files cut short or lying about their count, and
// the CSV of what was read.
#include "DriveRecordFile.h"
#include "DriveRecordCsv.h"
#include "DriveRecordFixtures.h"
#include "DriveRecordKinds.h"
#include "DriveRecordTable.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks how record files are read and turned into CSV. Several tests lay out the bytes by hand
// with put() and header(), so the reader is checked against fixed offsets and not only against the
// project's own writer. The files go through readDriveRecordFile(), through DriveRecordReader for
// batches, and once through readDriveRecordTable(). The file's size limits what is read as much as
// the count in its header does, and a file that ends early still yields its whole records.
template <typename T> void put(QByteArray &bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

// A header is 12 bytes with the record count in the first four, little-endian. Records follow it
// directly, so header(1) + record is a complete file.
QByteArray header(quint32 count)
{
    QByteArray bytes(12, '\x55'); // the 8 unread bytes hold anything
    put<quint32>(bytes, 0, count);
    return bytes;
}

// The pieces handed to the sink are joined as bytes and decoded once at the end, so a UTF-8
// character split between two pieces would still come out whole.
template <typename Kind> QString csvOf(const std::vector<typename Kind::Record> &records)
{
    QByteArray out;
    writeDriveRecordCsv<Kind>(
        driveRecordColumnTitles<Kind>(), records, [&out](const char *data, std::size_t size) {
            out.append(data, qsizetype(size));
            return true;
        });
    return QString::fromUtf8(out);
}

class DriveRecordFileTest : public ::testing::Test
{
protected:
    // The QFile is closed when it goes out of scope, so the bytes are on disk before a caller
    // opens the returned path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder
    // that is removed after it.
    QTemporaryDir dir;
};

} // namespace

TEST_F(DriveRecordFileTest, ReadsTheObdFieldsAtTheirOffsetsLittleEndian)
{
    QByteArray record(68, '\0');
    // Four different bytes make the byte order visible: stored as 04 03 02 01, they must read back
    // as 0x01020304, which is 16909060 in the CSV.
    put<quint32>(record, 0, 0x01020304);
    // Bytes 5 to 10 are the date and time, with the year counted from 1900: 124 is 2024. Byte 11
    // is the weekday, where 0 is Sunday and 5 is Friday.
    record[5] = char(124), record[6] = 5, record[7] = 17, record[8] = 8, record[9] = 25, record[10] = 10;
    record[11] = 5;
    put<quint16>(record, 12, 3735), put<quint16>(record, 14, 1234);
    put<quint16>(record, 16, 12701), put<quint16>(record, 18, 50);
    // gps_speed is stored before cur_speed, but the table shows cur_speed first. That is why the
    // expected row below has 61 and then "-" for the -3.
    put<qint16>(record, 20, -3), put<qint16>(record, 24, 61), put<qint16>(record, 26, 2500);
    put<qint32>(record, 28, 123456), put<qint16>(record, 32, 12600), put<qint16>(record, 42, -45);
    put<qint16>(record, 48, 4), put<qint16>(record, 54, -250), put<qint16>(record, 60, 64);
    put<qint16>(record, 62, -256), put<qint16>(record, 64, 512);
    const auto file
        = readDriveRecordFile<_OBD_SAVE_VALUE_STRUCT>(write(QStringLiteral("a.obd"), header(1) + record));

    ASSERT_EQ(file.status, decltype(file)::Read);
    ASSERT_EQ(file.records.size(), 1u);
    const _OBD_SAVE_VALUE_STRUCT &r = file.records.front();
    EXPECT_EQ(r.seq, 0x01020304u);
    EXPECT_EQ(r.yoil, 5);
    EXPECT_EQ(r.lonFrac, 50);
    EXPECT_EQ(r.gps_speed, -3);
    EXPECT_EQ(r.cur_speed, 61);
    EXPECT_EQ(r.driving_distance, 123456);
    EXPECT_EQ(r.swa, -45);
    EXPECT_EQ(r.abt, -250);
    EXPECT_EQ(r.z, 512);
    EXPECT_EQ(csvOf<ObdRecordKind>(file.records).split(QLatin1Char('\n')).at(1),
        QStringLiteral("1,16909060,2024/05/17,08:25:10,FRI,3735.1234,12701.0050,61,-,2500,123.5,12.6,0,"
                       "OFF,OFF,OFF,-45,OFF,-,D,OFF,0,-2.5,+0.25,-1.00,+2.00"));
}

TEST_F(DriveRecordFileTest, ReadsTheFlashFieldsAtTheirOffsetsLittleEndian)
{
    QByteArray record(44, '\0');
    // Here the sequence has only two bytes: 513 is stored as 01 02. Byte 2 is the weekday and byte
    // 3 the value shown as A, F or V. The weekday text follows the stored field and not the date,
    // so 2024/05/18 reads TUE.
    put<quint16>(record, 0, 513), record[2] = 2, record[3] = 2;
    record[4] = char(124), record[5] = 5, record[6] = 18, record[7] = 18, record[8] = 12, record[9] = 13;
    // The two halves of the longitude differ in width: 0 and 99 are padded to "00000.0099".
    put<quint16>(record, 10, 3729), put<quint16>(record, 16, 99), put<quint16>(record, 18, 65535);
    put<quint32>(record, 20, 1234), put<quint16>(record, 28, 77), put<qint16>(record, 32, -128);
    put<qint16>(record, 38, 125), put<qint16>(record, 40, 5), put<qint16>(record, 42, -5);
    const auto file
        = readDriveRecordFile<_FLASH_SAVE_VALUE_STRUCT>(write(QStringLiteral("b.drv"), header(1) + record));

    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(csvOf<FlashRecordKind>(file.records).split(QLatin1Char('\n')).at(1),
        QStringLiteral("1,513,2024/05/18,18:12:13,TUE,3729.0000,00000.0099,123.4,65535,77,F,-0.50,+0.00,"
                       "+0.00,12.5, 0.5,-0.5"));
}

TEST_F(DriveRecordFileTest, KeepsOnlyTheWholeRecordsOfACutFile)
{
    const std::vector<_OBD_SAVE_VALUE_STRUCT> three(3, fixtures::obdRecord());
    // Keeps 178 bytes: the header, two whole records and 30 bytes of the third. The header still
    // counts three.
    const QString path
        = fixtures::writeRecordFile(dir.filePath(QStringLiteral("cut.obd")), three, 12 + 68 * 2 + 30);
    const auto file = readDriveRecordFile<_OBD_SAVE_VALUE_STRUCT>(path);
    EXPECT_EQ(file.status, decltype(file)::Read);
    EXPECT_EQ(file.headerCount, 3u);
    EXPECT_EQ(file.records.size(), 2u);
}

TEST_F(DriveRecordFileTest, ACountBeyondTheFileTakesNoMemoryForIt)
{
    // Space for this count at 44 bytes a record would be about 189 GB, while the file holds two
    // records.
    QByteArray bytes = header(0xFFFFFFFFu);
    QByteArray record(44, '\0');
    bytes += record + record;
    const auto file = readDriveRecordFile<_FLASH_SAVE_VALUE_STRUCT>(write(QStringLiteral("big.drv"), bytes));
    EXPECT_EQ(file.status, decltype(file)::Read);
    EXPECT_EQ(file.records.size(), 2u);
    // The capacity shows what was reserved, which the size alone would not tell.
    EXPECT_LE(file.records.capacity(), 2u);
}

TEST_F(DriveRecordFileTest, ReadsNoMoreThanTheCountSays)
{
    const std::vector<_FLASH_SAVE_VALUE_STRUCT> two(2, fixtures::flashRecord());
    QByteArray bytes = driveRecordFileBytes(two);
    // Only the count changes. Both records stay in the file, so the second becomes trailing data
    // that must not be read.
    put<quint32>(bytes, 0, 1);
    EXPECT_EQ(
        readDriveRecordFile<_FLASH_SAVE_VALUE_STRUCT>(write(QStringLiteral("one.drv"), bytes)).records.size(),
        1u);
    put<quint32>(bytes, 0, 0);
    const auto empty
        = readDriveRecordFile<_FLASH_SAVE_VALUE_STRUCT>(write(QStringLiteral("none.drv"), bytes));
    // A count of zero is a valid file without records, not a failed read.
    EXPECT_EQ(empty.status, decltype(empty)::Read);
    EXPECT_TRUE(empty.records.empty());
}

TEST_F(DriveRecordFileTest, TellsAShortFileFromOneThatCannotBeOpened)
{
    // Eleven bytes are one less than the header needs. The file opens, so the result is TooShort
    // and not CannotOpen.
    const auto shortFile = readDriveRecordFile<_OBD_SAVE_VALUE_STRUCT>(
        write(QStringLiteral("short.obd"), QByteArray(11, '\1')));
    EXPECT_EQ(shortFile.status, decltype(shortFile)::TooShort);
    const auto missing
        = readDriveRecordFile<_OBD_SAVE_VALUE_STRUCT>(dir.filePath(QStringLiteral("missing.obd")));
    EXPECT_EQ(missing.status, decltype(missing)::CannotOpen);
    EXPECT_FALSE(missing.error.isEmpty());
}

TEST_F(DriveRecordFileTest, CsvHasATitleLineAndOneLinePerRecord)
{
    const QString obd = csvOf<ObdRecordKind>(std::vector<_OBD_SAVE_VALUE_STRUCT>(2, fixtures::obdRecord()));
    ASSERT_TRUE(obd.endsWith(QLatin1Char('\n')));
    // The last newline is taken off first, as split() would otherwise add an empty fourth line.
    const QStringList lines = obd.chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), driveRecordColumnTitles<ObdRecordKind>().join(QLatin1Char(',')));
    // Counting commas in the titles and in the rows also shows that no text brings in a comma of
    // its own.
    for (const QString &line : lines)
        EXPECT_EQ(line.count(QLatin1Char(',')), 25) << qPrintable(line);
    // The first column counts the rows while the second is the stored sequence, so two equal
    // records differ only in their number.
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("2,7,2024/05/17,")));

    const QString flash = csvOf<FlashRecordKind>({ fixtures::flashRecord() });
    const QStringList flashLines = flash.chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(flashLines.size(), 2);
    for (const QString &line : flashLines)
        EXPECT_EQ(line.split(QLatin1Char(',')).size(), 17);
}

TEST_F(DriveRecordFileTest, RefusesWhatIsNotARegularFileBeforeReading)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.drv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : { dir.path(), fifo, QStringLiteral("/dev/zero") }) {
        // Read on a thread, so that a pipe waiting for a writer fails the test instead of hanging it.
        auto reading = std::async(std::launch::async, [&path] {
            return std::make_pair(readDriveRecordFile<_FLASH_SAVE_VALUE_STRUCT>(path),
                readDriveRecordTable<FlashRecordKind>(path));
        });
        if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Opening the pipe for writing releases a reader that is blocked in opening it, and
            // closing it gives that reader an end of file. Without this, get() below would wait
            // forever for the thread.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
            ::close(writer);
        }
        const auto [file, table] = reading.get();
        EXPECT_EQ(file.status, decltype(file)::CannotOpen) << qPrintable(path);
        EXPECT_TRUE(file.error.endsWith(QStringLiteral(", not a file"))) << qPrintable(file.error);
        // The viewer's reading gets the same refusal.
        EXPECT_EQ(table.status, DriveRecordReadOutcome::CannotOpen) << qPrintable(path);
        EXPECT_EQ(table.error, file.error);
    }
}

TEST_F(DriveRecordFileTest, StreamsInBatchesAndTellsWhereTheFileEnds)
{
    const std::size_t count = DriveRecordReader<_OBD_SAVE_VALUE_STRUCT>::kBatchRecords + 10;
    // One full batch and ten more records, numbered so that a record lost, repeated or out of
    // order at the batch border shows up.
    std::vector<_OBD_SAVE_VALUE_STRUCT> records(count, fixtures::obdRecord());
    for (std::size_t i = 0; i < count; ++i)
        records[i].seq = std::uint32_t(i);
    // Cutting five bytes leaves 63 of the last record's 68, so one record fewer than the header
    // counts can be read.
    const QString path = fixtures::writeRecordFile(
        dir.filePath(QStringLiteral("long.obd")), records, qsizetype(12 + 68 * count - 5));

    DriveRecordReader<_OBD_SAVE_VALUE_STRUCT> reader(path);
    ASSERT_EQ(reader.status(), decltype(reader)::Ready);
    EXPECT_EQ(reader.recordsInFile(), count - 1);
    std::vector<std::size_t> sizes;
    std::uint32_t expectedSeq = 0;
    for (;;) {
        const auto &batch = reader.next();
        // An empty batch is the only end mark. Both a normal end and a cut file give it, and
        // endedShort() tells them apart afterwards.
        if (batch.empty())
            break;
        sizes.push_back(batch.size());
        for (const auto &record : batch)
            EXPECT_EQ(record.seq, expectedSeq++);
    }
    EXPECT_EQ(
        sizes, (std::vector<std::size_t> { DriveRecordReader<_OBD_SAVE_VALUE_STRUCT>::kBatchRecords, 9 }));
    EXPECT_EQ(reader.status(), decltype(reader)::Ready);
    EXPECT_EQ(reader.recordsRead(), count - 1);
    EXPECT_TRUE(reader.endedShort());
    EXPECT_EQ(reader.cutBytes(), 63u);
}
