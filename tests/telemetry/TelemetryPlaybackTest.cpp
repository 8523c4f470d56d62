#include "ClipMaker.h"
#include "TRVBlackBoxData.h"
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vlc/vlc.h>

using namespace telemetrytest;

namespace {

// Plays the file with real libVLC until it ends; false on error or when it does not end in time.
bool playsToTheEnd(const QString &path)
{
    const char *const args[] = { "--vout=dummy", "--aout=dummy", "--no-video-title-show", "--quiet" };
    libvlc_instance_t *vlc = libvlc_new(int(std::size(args)), args);
    if (!vlc)
        return false;
    libvlc_media_t *media = libvlc_media_new_path(vlc, QFile::encodeName(path).constData());
    libvlc_media_player_t *player = libvlc_media_player_new_from_media(media);
    libvlc_media_release(media);
    libvlc_media_player_play(player);
    libvlc_state_t state = libvlc_NothingSpecial;
    const bool finished = testsupport::waitUntil(
        [&] {
            state = libvlc_media_player_get_state(player);
            return state == libvlc_Ended || state == libvlc_Error;
        },
        30000);
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(vlc);
    return finished && state == libvlc_Ended;
}

} // namespace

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
    data.ExtractStreamInformation(QFile::encodeName(path).constData()); // walks the video track instead
    EXPECT_EQ(data.count(), 0u);

    const QVector<TelemetrySample> written = samples(3);
    ASSERT_TRUE(injectTelemetry(path, written, &error)) << error.toStdString();
    ASSERT_TRUE(data.ExtractStreamInformation(QFile::encodeName(path).constData()));
    ASSERT_EQ(data.count(), 3u);
    EXPECT_EQ(data.gSensorData()[2].data().X, written.at(2).X);
    EXPECT_DOUBLE_EQ(data.gpsData()[2].data().SpeedOverGround, written.at(2).speed);

    EXPECT_TRUE(playsToTheEnd(path));
    // Moved chunk offsets: every packet still decodes.
    QString out, err;
    EXPECT_EQ(testsupport::runProgram(QStringLiteral("ffmpeg"),
                                      { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-xerror"),
                                        QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                        QStringLiteral("-") },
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
    bytes.replace(bytes.indexOf("moov"), 4, "mdat");
    ASSERT_TRUE(writeFile(path, bytes));
    QString error;
    EXPECT_FALSE(injectTelemetry(path, samples(1), &error));
    EXPECT_TRUE(error.contains(QLatin1String("faststart")));
    EXPECT_FALSE(injectTelemetry(dir.filePath(QStringLiteral("missing.mp4")), samples(1), &error));
}
