/*
 * Checks that the length of an MP4 is read from the "mvhd" box inside "moov", wherever that
 * stands. One test uses clips from ffmpeg, with the telemetry track added, with the media data
 * first and with the header cut short. The other builds files byte by byte from the helpers below
 * and feeds them through lengthOf(), both valid layouts and broken ones that must give no length.
 */
#include "MovieLength.h"
#include "ClipMaker.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Highest byte first, as MP4 stores numbers: be(600, 4) is 00 00 02 58.
QByteArray be(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// The size field counts its own 8 header bytes too, so an empty box has size 8.
QByteArray box(const char *type, const QByteArray &contents)
{
    return be(quint64(8 + contents.size()), 4) + QByteArray(type, 4) + contents;
}

// The two times hold 1 and 2, so a reader that is one field off gets a wrong number instead of a
// matching one. The whole box is 108 bytes long.
QByteArray mvhd0(quint32 timescale, quint32 duration)
{
    return box(
        "mvhd", be(0, 4) + be(1, 4) + be(2, 4) + be(timescale, 4) + be(duration, 4) + QByteArray(80, '\0'));
}

// Version 1 widens the two times and the duration to 8 bytes, but the timescale stays at 4.
QByteArray mvhd1(quint32 timescale, quint64 duration)
{
    return box("mvhd",
        be(0x01000000, 4) + be(1, 8) + be(2, 8) + be(timescale, 4) + be(duration, 8) + QByteArray(80, '\0'));
}

const QByteArray kFtyp = box("ftyp", QByteArray("isom\0\0\2\0isomiso2", 16));

std::optional<MovieLength> lengthOf(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("crafted.mp4"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return std::nullopt;
    // Must come before the read, which opens the path again and would miss bytes still in the
    // buffer.
    file.close();
    return readMovieLength(path);
}

} // namespace

TEST(MovieLength, ClipsMadeByFfmpeg)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    ClipOptions options;
    options.durationSeconds = 2;
    options.withAudio = true;
    QString error;
    ASSERT_TRUE(makeClip(path, options, &error)) << error.toStdString();
    EXPECT_NEAR(movieLengthSeconds(path), 2.0, 0.1);

    // With the telemetry track put in as the second child of "moov".
    ASSERT_TRUE(injectTelemetry(path, QVector<TelemetrySample>(2), &error)) << error.toStdString();
    EXPECT_NEAR(movieLengthSeconds(path), 2.0, 0.1);

    // Remuxed without faststart: the media data comes first and is skipped by its size.
    const QString moovLast = dir.filePath(QStringLiteral("moov_last.mp4"));
    ASSERT_EQ(
        testsupport::runProgram(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-c"),
                QStringLiteral("copy"), QStringLiteral("-map"), QStringLiteral("0:v"), moovLast }),
        0);
    QFile remuxed(moovLast);
    ASSERT_TRUE(remuxed.open(QIODevice::ReadOnly));
    const QByteArray remuxedBytes = remuxed.readAll();
    // Makes sure the remuxed file really has the layout this step is about.
    ASSERT_LT(remuxedBytes.indexOf("mdat"), remuxedBytes.indexOf("moov")) << "media data first";
    EXPECT_NEAR(movieLengthSeconds(moovLast), 2.0, 0.1);

    // Cut in the middle of the movie header.
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const qsizetype mvhd = bytes.indexOf("mvhd");
    ASSERT_GT(mvhd, 0);
    // The offset is that of the type text. In a version 0 header, 20 bytes from there reach to the
    // end of the timescale, so the duration is missing.
    EXPECT_FALSE(lengthOf(dir, bytes.left(mvhd + 20)).has_value());
}

TEST(MovieLength, CraftedFiles)
{
    QTemporaryDir dir;
    const QByteArray free = box("free", QByteArray(100, 'x'));
    // No value means the file must give no length. Milliseconds are duration * 1000 / timescale:
    // 1500 at 600 is 2500. A size of 1 says that a 64-bit size follows the type, here 16 header
    // bytes plus the 108 of "mvhd". A size of 0 runs to the end of the file.
    struct Case
    {
        const char *what;
        QByteArray bytes;
        std::optional<std::int64_t> milliseconds;
    } cases[] = {
        { "version 0", kFtyp + box("moov", mvhd0(600, 1500)), 2500 },
        { "version 1, 64-bit duration", kFtyp + box("moov", mvhd1(1000, 0x200000000ull)), 0x200000000ll },
        { "mvhd after other children", kFtyp + box("moov", free + mvhd0(90000, 90000 * 61)), 61000 },
        { "64-bit box size", kFtyp + be(1, 4) + QByteArray("moov") + be(16 + 108, 8) + mvhd0(1000, 42), 42 },
        { "last box running to the end of the file", kFtyp + be(0, 4) + QByteArray("moov") + mvhd0(1000, 7),
            7 },
        { "no moov", kFtyp + free, std::nullopt },
        { "moov without mvhd", kFtyp + box("moov", free), std::nullopt },
        { "timescale zero", kFtyp + box("moov", mvhd0(0, 100)), std::nullopt },
        { "duration unknown", kFtyp + box("moov", mvhd0(1000, 0xffffffffu)), std::nullopt },
        { "unknown version", kFtyp + box("moov", box("mvhd", be(0x02000000, 4) + QByteArray(96, '\0'))),
            std::nullopt },
        { "box smaller than its header", kFtyp + be(4, 4) + QByteArray("moov") + mvhd0(1000, 1),
            std::nullopt },
        { "box larger than the file", kFtyp + be(5000, 4) + QByteArray("moov") + mvhd0(1000, 1),
            std::nullopt },
        { "mvhd larger than moov",
            kFtyp + box("moov", be(200, 4) + QByteArray("mvhd") + QByteArray(20, '\0')), std::nullopt },
        { "empty file", QByteArray(), std::nullopt },
    };
    for (const Case &c : cases) {
        const std::optional<MovieLength> length = lengthOf(dir, c.bytes);
        // Stops on a mismatch, so the expected value read below is there whenever a length was
        // found.
        ASSERT_EQ(length.has_value(), c.milliseconds.has_value()) << c.what;
        if (length) {
            EXPECT_EQ(length->milliseconds(), *c.milliseconds) << c.what;
        }
    }
    // This call reports failure as a negative number, where readMovieLength() returns no value.
    EXPECT_LT(movieLengthSeconds(dir.filePath(QStringLiteral("missing.mp4"))), 0);
    EXPECT_LT(movieLengthSeconds(dir.path()), 0); // a folder
}
