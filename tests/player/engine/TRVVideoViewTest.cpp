/*
 * Checks what the video view paints by grabbing it into an image while a real player decodes the
 * test clips. The player fills a frame buffer and the view draws from it, so the tests look at
 * both ends: pixels and picture rectangle on the view, produced size and presented count on the
 * buffer. Since decoding runs on its own time, most steps wait for a signal or poll a condition
 * before checking.
 */
#include "TRVVideoView.h"
#include "PlayerClips.h"
#include "TRVVideoFrameBuffer.h"
#include "TRVVlcPlayer.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using testsupport::waitUntil;

namespace {

// Allows for small deviations from pure black: each channel may be up to 15.
bool isBlack(QRgb c)
{
    return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16;
}

// Samples every fourth pixel in both directions, so the result is a count of samples: a 400x225
// area has at most 100 x 57 = 5700. An empty area gives 0.
int nonBlackPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            count += isBlack(image.pixel(x, y)) ? 0 : 1;
    return count;
}

// Mean difference per channel (0-255) of two pictures seen at a coarse size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Shrinking both pictures to 40x22 averages away fine detail and lets pictures of different
    // sizes be compared.
    const QSize coarse(40, 22);
    const QImage x = a.convertToFormat(QImage::Format_RGB32)
                         .scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_RGB32)
                         .scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int row = 0; row < coarse.height(); ++row)
        for (int col = 0; col < coarse.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    // Three channels for each of the 880 coarse pixels; 0 means equal, 255 is black against white.
    return sum / (3.0 * coarse.width() * coarse.height());
}

class VideoViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(clips.ok);
        view.resize(400, 400);
        view.setPlayer(&player);
        view.show();
    }

    const PlayerClips &clips = PlayerClips::get();
    TRVVlcPlayer player { PlayerClips::vlcArgs() };
    // Declared after the player, so the view is destroyed first.
    TRVVideoView view;
};

} // namespace

TEST_F(VideoViewTest, BlackWithoutPicture)
{
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(nonBlackPixels(shot, shot.rect()), 0);
    EXPECT_TRUE(view.pictureRect().isEmpty());
}

TEST_F(VideoViewTest, PictureFillsAtItsAspectRatioAndFollowsResizes)
{
    QSignalSpy painted(&view, &TRVVideoView::firstFramePainted);
    ASSERT_TRUE(player.load(clips.withSound));
    player.play();
    ASSERT_TRUE(painted.wait(10000));

    // The picture is the largest 16:9 rectangle that fits, with fractions dropped. At 400x400 the
    // height is 400 * 9 / 16 = 225 and the top (400 - 225) / 2 = 87; at 800x200 the width is 200 *
    // 16 / 9 = 355 and the left edge 222.
    const struct
    {
        QSize viewSize;
        QRect picture; // 16:9 letterboxed and centred
    } cases[] = {
        { { 400, 400 }, { 0, 87, 400, 225 } }, // bars above and below
        { { 800, 200 }, { 222, 0, 355, 200 } }, // bars left and right
        { { 1280, 720 }, { 0, 0, 1280, 720 } }, // fills exactly
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewSize.width());
        view.resize(c.viewSize);
        const QImage shot = view.grab().toImage();
        ASSERT_EQ(view.pictureRect(), c.picture);
        // The inset of 4 pixels keeps blended edges out of the count.
        EXPECT_GT(nonBlackPixels(shot, c.picture.adjusted(4, 4, -4, -4)), 50);
        // What is left of the view outside the picture. In the 1280x720 case this is empty and the
        // loop does nothing.
        const QRegion bars = QRegion(shot.rect()).subtracted(c.picture);
        for (const QRect &bar : bars)
            EXPECT_EQ(nonBlackPixels(shot, bar), 0);
    }
}

TEST_F(VideoViewTest, FollowsANewRecordingAndStepsFramesWhilePaused)
{
    QSignalSpy painted(&view, &TRVVideoView::firstFramePainted);
    ASSERT_TRUE(player.load(clips.withSound));
    player.play();
    ASSERT_TRUE(painted.wait(10000));

    // A 4:3 recording replaces the 16:9 one.
    ASSERT_TRUE(player.load(clips.silent));
    EXPECT_EQ(nonBlackPixels(view.grab().toImage(), view.rect()), 0); // the old picture is gone
    player.play();
    ASSERT_TRUE(painted.wait(10000));
    // 4:3 in a 400x400 view: 300 high, with 50 left above and below.
    EXPECT_EQ(view.pictureRect(), QRect(0, 50, 400, 300));

    QSignalSpy paused(&player, &TRVMediaPlayer::paused);
    player.pause();
    ASSERT_TRUE(paused.wait(5000));
    // Counted before the step, so that only a picture presented after it can satisfy the wait.
    const qint64 before = player.frameBuffer()->presentedFrames();
    view.frameStep();
    EXPECT_TRUE(waitUntil([&] { return player.frameBuffer()->presentedFrames() > before; }, 5000));
    EXPECT_EQ(player.state(), TRVMediaPlayer::State::Paused);
}

TEST_F(VideoViewTest, OutlivesItsPlayer)
{
    QSignalSpy painted(&view, &TRVVideoView::firstFramePainted);
    auto other = std::make_unique<TRVVlcPlayer>(PlayerClips::vlcArgs());
    view.setPlayer(other.get());
    ASSERT_TRUE(other->load(clips.silent));
    other->play();
    ASSERT_TRUE(painted.wait(10000));
    // Destroying the player must clear the view's pointer to it, while the last picture stays
    // paintable.
    other.reset();
    EXPECT_EQ(view.player(), nullptr);
    view.grab(); // paints the last picture, no crash
}

TEST_F(VideoViewTest, PicturesFollowAViewThatGrows)
{
    QSignalSpy painted(&view, &TRVVideoView::firstFramePainted);
    view.resize(320, 180); // half the video's size
    ASSERT_TRUE(player.load(clips.withSound));
    player.play();
    ASSERT_TRUE(painted.wait(10000));
    const auto frames = player.frameBuffer();
    const QSize small = frames->producedSize(); // the decoder's padding included
    // The decoder is asked for pictures no larger than the view, so a small view gets small
    // pictures.
    EXPECT_LE(small.width(), 320);
    EXPECT_LE(small.height(), 180);
    EXPECT_LT(frames->currentFrame().image.height(), 360);

    // Full screen: pictures come at the video's own size (never larger) and playback goes on.
    const qint64 before = player.time();
    view.resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return frames->currentFrame().image.size() == withSoundSize; }, 5000))
        << frames->producedSize().width() << "x" << frames->producedSize().height();
    EXPECT_GE(frames->producedSize().width(), withSoundSize.width());
    // The produced width may exceed the visible 640 by the decoder's padding, here taken as at
    // most 32.
    EXPECT_LE(frames->producedSize().width(), withSoundSize.width() + 32);
    const qint64 presented = frames->presentedFrames();
    EXPECT_TRUE(waitUntil([&] { return frames->presentedFrames() > presented + 3; }, 5000));
    EXPECT_GE(player.time(), before);
    EXPECT_EQ(painted.size(), 1); // the same recording, shown without a gap
    EXPECT_EQ(player.state(), TRVMediaPlayer::State::Playing);
}

TEST_F(VideoViewTest, PausedPictureSharpensInPlaceWhenTheViewGrows)
{
    QSignalSpy painted(&view, &TRVVideoView::firstFramePainted);
    view.resize(320, 180);
    ASSERT_TRUE(player.load(clips.withSound));
    player.play();
    ASSERT_TRUE(painted.wait(10000));
    // Moves well away from the start, so that a jump back to 0 would show up in the later time
    // check.
    ASSERT_TRUE(waitUntil([&] { return player.time() > 500; }, 5000));
    QSignalSpy paused(&player, &TRVMediaPlayer::paused);
    player.pause();
    ASSERT_TRUE(paused.wait(5000));
    const auto frames = player.frameBuffer();
    // The picture on show settles a moment after the notice; libVLC shows it again and again.
    const qint64 settled = frames->presentedFrames() + 3;
    ASSERT_TRUE(waitUntil([&] { return frames->presentedFrames() > settled; }, 5000));
    const qint64 at = player.time();
    const QSize produced = frames->producedSize();
    // A deep copy, so the small picture stays available for comparison when the buffer's frame is
    // replaced.
    const QImage small = frames->currentFrame().image.copy();
    // The test means something only if the paused picture starts out smaller than the video.
    ASSERT_LT(small.width(), withSoundSize.width());

    // Full screen: the same picture at the video's own size, without moving on.
    view.resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return frames->currentFrame().image.size() == withSoundSize; }, 5000));
    // Not exact: the small picture's scaling places edges a pixel or two off.
    EXPECT_LT(meanDifference(frames->currentFrame().image, small), 20.0);
    // The decoder's output size has not changed, so the sharp picture came by another way than the
    // stream of decoded frames.
    EXPECT_EQ(frames->producedSize(), produced);
    EXPECT_NEAR(double(player.time()), double(at), 100.0);
    EXPECT_EQ(player.state(), TRVMediaPlayer::State::Paused);
    EXPECT_EQ(painted.size(), 1);
    EXPECT_GT(nonBlackPixels(view.grab().toImage(), view.pictureRect().adjusted(4, 4, -4, -4)), 50);

    // A capture taken now is the user's own file, and the sharp picture stays.
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("capture.jpg"));
    QSignalSpy taken(&player, &TRVMediaPlayer::snapshotTaken);
    ASSERT_TRUE(player.snapshot(capture));
    ASSERT_TRUE(taken.wait(10000));
    // The file has the video's full size, whatever the size of the view.
    EXPECT_EQ(QImage(capture).size(), withSoundSize);
    EXPECT_EQ(frames->currentFrame().image.size(), withSoundSize);

    // A step shows the next picture, sharpened again a moment later.
    const QImage sharp = frames->currentFrame().image.copy();
    view.frameStep();
    EXPECT_TRUE(waitUntil(
        [&] {
            // Both conditions are needed: the size alone already holds for the old picture, and a
            // difference alone would accept the next picture before it is sharpened.
            const QImage shown = frames->currentFrame().image;
            return shown.size() == withSoundSize && shown != sharp;
        },
        5000));

    // Playing on: pictures come from the decoder again, at the larger size.
    player.play();
    EXPECT_TRUE(waitUntil([&] { return frames->producedSize().width() >= withSoundSize.width(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return frames->currentFrame().image.size() == withSoundSize; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return player.time() > at + 200; }, 5000));
}
