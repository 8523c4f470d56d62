/*
 * Drives the libVLC-backed player through whole recordings and checks its state, its getters and
 * the notices it sends. Signal spies are set up before the action they observe, and because
 * notices arrive through the event loop, tests wait on a spy or poll with waitUntil. One test
 * holds the event loop back on purpose to see what becomes of notices still queued when the media
 * is replaced.
 */
#include "TRVVlcPlayer.h"
#include "NativePath.h"
#include "PlayerClips.h"
#include "TRVMediaList.h"
#include "TRVVideoFrameBuffer.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using State = TRVMediaPlayer::State;
using testsupport::waitUntil;

namespace {

class VlcPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clips.ok) << "ffmpeg could not make the test clips";
        ASSERT_TRUE(player.isValid());
    }

    // Loads and plays, and waits for the first picture.
    void startPlaying(const QString &path)
    {
        // The spy must exist before play(), or a picture shown early could be missed.
        QSignalSpy firstFrame(&player, &TRVMediaPlayer::firstFrameShown);
        ASSERT_TRUE(player.load(path));
        player.play();
        ASSERT_TRUE(firstFrame.wait(10000));
    }

    const PlayerClips &clips = PlayerClips::get();
    TRVVlcPlayer player { PlayerClips::vlcArgs() };
};

// The length carried by the latest notice, or -1 if none came, which fails any comparison with a
// real length.
qint64 lastLength(const QSignalSpy &spy)
{
    return spy.isEmpty() ? -1 : spy.last().at(0).toLongLong();
}

} // namespace

TEST_F(VlcPlayerTest, PlaysToTheEndWithNoticesAndPlaysAgain)
{
    QSignalSpy states(&player, &TRVMediaPlayer::stateChanged);
    QSignalSpy times(&player, &TRVMediaPlayer::timeChanged);
    QSignalSpy lengths(&player, &TRVMediaPlayer::lengthChanged);
    QSignalSpy positions(&player, &TRVMediaPlayer::positionChanged);
    QSignalSpy playing(&player, &TRVMediaPlayer::playing);
    QSignalSpy ended(&player, &TRVMediaPlayer::endReached);

    ASSERT_TRUE(player.load(clips.withSound));
    EXPECT_TRUE(player.hasMedia());
    EXPECT_EQ(player.mediaPath(), clips.withSound);
    EXPECT_EQ(player.mediaUrl(), QUrl::fromLocalFile(clips.withSound));
    player.play();
    ASSERT_TRUE(playing.wait(10000));
    EXPECT_TRUE(waitUntil([&] { return player.isPlaying() && player.time() > 0; }));
    ASSERT_TRUE(ended.wait(15000));

    // Pins the number as well as the name: Ended has to stay 6, the value libVLC uses for it.
    EXPECT_EQ(int(player.state()), 6);
    EXPECT_EQ(states.last().at(0).value<State>(), State::Ended);
    EXPECT_NEAR(double(lastLength(lengths)), double(withSoundLengthMs), 200.0);
    EXPECT_GT(times.size(), 5);
    EXPECT_GT(positions.size(), 5);
    // Times may repeat between notices but must never run backwards.
    for (int i = 1; i < times.size(); ++i)
        EXPECT_GE(times.at(i).at(0).toLongLong(), times.at(i - 1).at(0).toLongLong());
    EXPECT_FALSE(player.isPlaying());
    // The position is exactly 1 at the end, not just the last time reported before it.
    EXPECT_EQ(player.position(), 1.0f);
    EXPECT_EQ(player.remainingTime(), 0);

    // At the end, play starts the recording again.
    playing.clear();
    // Asked for while the player is at its end; the following play() has to start from here.
    player.setPosition(0.0f);
    player.play();
    ASSERT_TRUE(playing.wait(10000));
    EXPECT_TRUE(waitUntil([&] { return player.isPlaying() && player.position() < 0.9f; }));
}

TEST_F(VlcPlayerTest, PausesResumesSeeksAndChangesRate)
{
    startPlaying(clips.withSound);
    QSignalSpy paused(&player, &TRVMediaPlayer::paused);
    QSignalSpy playing(&player, &TRVMediaPlayer::playing);

    player.pause();
    ASSERT_TRUE(paused.wait(5000));
    EXPECT_EQ(player.state(), State::Paused);
    EXPECT_FALSE(player.isPlaying());

    player.setTime(2000);
    // Seeks land near the requested time, not exactly on it, hence the tolerance of 300 ms.
    EXPECT_TRUE(waitUntil([&] { return std::abs(player.time() - 2000) < 300; }, 5000)) << player.time();
    player.setPosition(0.25f);
    EXPECT_TRUE(waitUntil([&] { return std::abs(player.position() - 0.25f) < 0.1f; }, 5000))
        << player.position();

    player.play();
    ASSERT_TRUE(playing.wait(5000));
    player.setRate(2.0f);
    EXPECT_FLOAT_EQ(player.rate(), 2.0f);
    player.setRate(1.0f);
    EXPECT_FLOAT_EQ(player.rate(), 1.0f);

    const qint64 before = player.time();
    player.jumpForward(1);
    // One second forward, less 100 ms of slack for how coarsely the time is reported.
    EXPECT_TRUE(waitUntil([&] { return player.time() >= before + 900; }, 5000));
    // Ten seconds is more than the whole 3 s clip, so the target lies below zero and has to be
    // held at the start.
    player.jumpBackward(10); // before the start: from the start
    EXPECT_TRUE(waitUntil([&] { return player.time() < 700; }, 5000)) << player.time();
}

TEST_F(VlcPlayerTest, SeekAskedForAtTheEndAppliesWhenPlayingAgain)
{
    QSignalSpy ended(&player, &TRVMediaPlayer::endReached);
    QSignalSpy playing(&player, &TRVMediaPlayer::playing);
    ASSERT_TRUE(player.load(clips.silent));
    player.play();
    ASSERT_TRUE(ended.wait(15000));
    playing.clear();
    // The player has ended, so the seek has to be remembered: 1500 ms into a 2000 ms clip.
    player.setTime(1500);
    player.play();
    ASSERT_TRUE(playing.wait(10000));
    EXPECT_TRUE(waitUntil([&] { return player.time() >= 1400; }, 5000)) << player.time();
}

TEST_F(VlcPlayerTest, VolumeIsClampedAndMuteKept)
{
    // The kept range is 0 to 200, both included: 200 stays, 201 becomes 200 and -5 becomes 0.
    // These run with nothing loaded, so the volume does not depend on media.
    const struct
    {
        int asked, kept;
    } cases[] = { { -5, 0 }, { 0, 0 }, { 70, 70 }, { 200, 200 }, { 201, 200 }, { 1000, 200 } };
    for (const auto &c : cases) {
        player.setVolume(c.asked);
        EXPECT_EQ(player.volume(), c.kept) << c.asked;
    }
    startPlaying(clips.withSound);
    player.setMuted(true);
    EXPECT_TRUE(player.isMuted());
    // Changing the volume while muted must still be remembered.
    player.setVolume(150);
    EXPECT_EQ(player.volume(), 150);
    player.setMuted(false);
    EXPECT_FALSE(player.isMuted());
}

TEST_F(VlcPlayerTest, ReportsSoundTracksAndPictureSize)
{
    const struct
    {
        QString path;
        int tracks;
        QSize size;
    } cases[] = { { clips.withSound, 1, withSoundSize }, { clips.silent, 0, silentSize } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        startPlaying(c.path);
        EXPECT_TRUE(player.hasVideoOut());
        EXPECT_EQ(player.videoSize(), c.size);
        EXPECT_EQ(player.frameBuffer()->visibleSize(), c.size);
        // Tracks may become known only after the first picture, so wait for them. For the silent
        // clip there is nothing to wait for, and the count is checked directly.
        if (c.tracks > 0) {
            EXPECT_TRUE(waitUntil([&] { return player.audioTrackCount() == c.tracks; }, 5000));
        }
        EXPECT_EQ(player.audioTrackCount(), c.tracks);
        EXPECT_EQ(player.audioTracks().size(), c.tracks);
        if (c.tracks > 0) {
            EXPECT_GE(player.audioTrack(), 0);
            // Selects by the track's id, not by its place in the list.
            EXPECT_TRUE(player.setAudioTrack(player.audioTracks().first().id));
        }
    }
    // Unloading has to clear what was known of the last clip, including its picture size.
    player.unload();
    EXPECT_FALSE(player.hasMedia());
    EXPECT_EQ(player.audioTrackCount(), 0);
    EXPECT_EQ(player.videoSize(), QSize());
}

TEST_F(VlcPlayerTest, SnapshotWritesJpegOfTheFrameSize)
{
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("capture.jpg"));
    EXPECT_FALSE(player.snapshot(target)); // nothing loaded

    startPlaying(clips.withSound);
    QSignalSpy taken(&player, &TRVMediaPlayer::snapshotTaken);
    ASSERT_TRUE(player.snapshot(target));
    // No event loop has run since the request, so the notice cannot have been delivered yet.
    EXPECT_TRUE(taken.isEmpty()); // written away from this thread, announced when complete
    ASSERT_TRUE(taken.wait(10000));
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken.at(0).at(0).toString(), target);
    EXPECT_TRUE(taken.at(0).at(1).toBool());

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A JPEG file starts with these three bytes whatever its name, so this checks the real format
    // and not the extension.
    EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF")); // JPEG, not PNG
    file.close();
    const QImage image(target);
    EXPECT_EQ(image.size(), withSoundSize);
}

TEST_F(VlcPlayerTest, BrokenFileFailsQuietlyAndThePlayerStaysUsable)
{
    QSignalSpy states(&player, &TRVMediaPlayer::stateChanged);
    ASSERT_TRUE(player.load(clips.broken));
    player.play();
    EXPECT_TRUE(waitUntil(
        [&] {
            // Which of the three states a broken file ends in is left open; what matters is that
            // playback stops being active.
            const State s = player.state();
            return s == State::Error || s == State::Ended || s == State::Stopped;
        },
        10000));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.hasVideoOut());
    EXPECT_FALSE(player.snapshot(QStringLiteral("/nonexistent/x.jpg")));

    // The same player object is used again, so the failure must not stick to it.
    QSignalSpy playing(&player, &TRVMediaPlayer::playing);
    ASSERT_TRUE(player.load(clips.withSound));
    player.play();
    EXPECT_TRUE(playing.wait(10000));
}

TEST_F(VlcPlayerTest, NoticesOfAReplacedItemAreDropped)
{
    ASSERT_TRUE(player.load(clips.withSound));
    // The generation rises with each load, which lets notices be told apart by the item they
    // belong to.
    const quint64 first = player.generation();
    player.play();
    // Let the first item raise notices without delivering them (no event loop here).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Yielding instead of waiting with waitUntil keeps the event loop from running, so notices
    // pile up. The deadline ends the loop if playback never starts.
    while (player.time() <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_GT(player.time(), 0);

    // Created only now, so anything recorded before the second play() can only be a late notice of
    // the first item or one caused by the load itself.
    QSignalSpy states(&player, &TRVMediaPlayer::stateChanged);
    QSignalSpy lengths(&player, &TRVMediaPlayer::lengthChanged);
    QSignalSpy times(&player, &TRVMediaPlayer::timeChanged);
    QSignalSpy firstFrame(&player, &TRVMediaPlayer::firstFrameShown);
    ASSERT_TRUE(player.load(clips.silent));
    EXPECT_GT(player.generation(), first);

    // Before the second item plays, nothing of the first may arrive.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(lengths.isEmpty());
    EXPECT_TRUE(times.isEmpty());
    EXPECT_TRUE(firstFrame.isEmpty());

    player.play();
    ASSERT_TRUE(firstFrame.wait(10000));
    EXPECT_TRUE(waitUntil([&] { return !lengths.isEmpty(); }, 5000));
    // With a tolerance of 200 ms around 2000, the first clip's 3000 ms could not pass unnoticed.
    for (const QList<QVariant> &args : lengths)
        EXPECT_NEAR(double(args.at(0).toLongLong()), double(silentLengthMs), 200.0);
    ASSERT_FALSE(states.isEmpty());
    // The state notices must begin with the new item's Opening, not with a leftover of the first.
    EXPECT_EQ(states.first().at(0).value<State>(), State::Opening);
    EXPECT_EQ(player.videoSize(), silentSize);
}

TEST_F(VlcPlayerTest, WithoutMediaEverythingIsANoOp)
{
    player.play();
    player.pause();
    player.setTime(1000);
    player.setPosition(0.5f);
    player.jumpForward(10);
    player.nextFrame();
    EXPECT_FALSE(player.hasMedia());
    EXPECT_FALSE(player.isPlaying());
    // Getters fall back to zero or empty values, and the seeks above leave no trace in them.
    EXPECT_EQ(player.time(), 0);
    EXPECT_EQ(player.length(), 0);
    EXPECT_EQ(player.position(), 0.0f);
    EXPECT_EQ(player.remainingTime(), 0);
    EXPECT_EQ(player.mediaUrl(), QUrl());
    // An empty path is refused rather than loaded as an empty item.
    EXPECT_FALSE(player.load(QString()));
}

TEST_F(VlcPlayerTest, PlaysARecordingInAFolderWhoseNameIsNotText)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Not valid UTF-8: 0xC7 opens a two-byte sequence, but 0xD1 cannot continue it. Such a name
    // cannot pass through ordinary text conversion unchanged, so the folder is made with the raw
    // bytes.
    const QByteArray folder = QFile::encodeName(root.path()) + "/\xC7\xD1\xB1\xDB"; // EUC-KR
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray recording = folder + "/alwa_20250101_120000_F.mp4";
    // The clip is first copied under a plain name, because QFile works with text names, and then
    // moved into place by its bytes with rename().
    const QString copy = root.filePath(QStringLiteral("copy.mp4"));
    ASSERT_TRUE(QFile::copy(clips.silent, copy));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), recording.constData()), 0);

    const QVector<TRVMediaPtr> medias = TRVMediaList::scanFolder(pathFromNative(folder));
    ASSERT_EQ(medias.size(), 1);
    // The path must turn back into exactly the original bytes, or the player could not open the
    // file.
    EXPECT_EQ(nativePath(medias.first()->path()), recording);
    startPlaying(medias.first()->path());
    EXPECT_TRUE(player.hasVideoOut());
    // Lets go of the recording before its file and folder are removed.
    player.unload();
    ::unlink(recording.constData()); // QTemporaryDir cannot remove them by text names
    ::rmdir(folder.constData());
}
