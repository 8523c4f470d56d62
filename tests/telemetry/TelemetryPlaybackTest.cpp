/*
 * Makes a real clip, injects telemetry into it and checks both sides: the reader finds the
 * samples, and the clip still plays and decodes. The second test covers files that injection has
 * to refuse, with the media data before moov or with no file at all.
 */
#include "ClipMaker.h"
#include "TRVBlackBoxData.h"
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"
#include "VlcPlayback.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace telemetrytest;

TEST(TelemetryPlayback, InjectedClipStillPlaysAndKeepsItsTelemetry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    ClipOptions options;
    options.durationSeconds = 3;
    options.withAudio = true;
    options.overlayLines << QStringLiteral("FRONT") << QStringLiteral("2024-05-17 08:30:00");
    QString error;
    ASSERT_TRUE(makeClip(path, options, &error)) << error.toStdString();

    TRVBlackBoxData data;
    // The return value is left unchecked: without telemetry the only requirement is that no
    // samples come out.
    data.ExtractStreamInformation(QFile::encodeName(path).constData()); // walks the video track instead
    EXPECT_EQ(data.count(), 0u);

    const QVector<TelemetrySample> written = samples(3);
    ASSERT_TRUE(injectTelemetry(path, written, &error)) << error.toStdString();
    ASSERT_TRUE(data.ExtractStreamInformation(QFile::encodeName(path).constData()));
    ASSERT_EQ(data.count(), 3u);
    EXPECT_EQ(data.gSensorData()[2].data().X, written.at(2).X);
    EXPECT_DOUBLE_EQ(data.gpsData()[2].data().SpeedOverGround, written.at(2).speed);

    EXPECT_TRUE(testsupport::playsToTheEnd(path));
    // Moved chunk offsets: every packet still decodes.
    QString out, err;
    // -xerror makes ffmpeg stop with a failure at an error, and the null output discards the
    // decoded frames. The exit code and the empty stderr together show that nothing was reported.
    EXPECT_EQ(
        testsupport::runProgram(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"), QStringLiteral("-i"),
                path, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") },
            &out, &err),
        0);
    EXPECT_TRUE(err.trimmed().isEmpty()) << err.toStdString();
    ASSERT_TRUE(data.ExtractStreamInformation(QFile::encodeName(path).constData()));
    EXPECT_EQ(data.count(), 3u);
}

TEST(TelemetryPlayback, InjectionNeedsMoovBeforeMdat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.mp4"));
    QByteArray bytes = telemetryFile({}).bytes;
    // Both names are four bytes, so sizes and offsets stay right and only the type of the second
    // box changes.
    bytes.replace(bytes.indexOf("moov"), 4, "mdat");
    ASSERT_TRUE(writeFile(path, bytes));
    QString error;
    EXPECT_FALSE(injectTelemetry(path, samples(1), &error));
    EXPECT_TRUE(error.contains(QLatin1String("faststart")));
    EXPECT_FALSE(injectTelemetry(dir.filePath(QStringLiteral("missing.mp4")), samples(1), &error));
}
