// Both cameras at once through the real main window and two real libVLC players, on clips that
// carry their frame number in the picture.
#include "TRVAppDelegate.h"

#include "ClipMaker.h"
#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "MainWindowViews.h"
#include "PlaybackSettingsKeys.h"
#include "TRVFrameCapture.h"
#include "TRVInsetPlayback.h"
#include "TRVInsetView.h"
#include "TRVMediaList.h"
#include "TRVMediaListModel.h"
#include "TRVMediaPlayer.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVVideoFrameBuffer.h"
#include "TRVVideoView.h"
#include "TestSupport.h"
#include "TransportControls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using State = TRVMediaPlayer::State;

constexpr double kClipSeconds = 10.0;
constexpr int kClipFps = 30; // the camera's rate

struct Clips
{
    QTemporaryDir root;
    QString pair, single, brokenTwin, twoMoments;
    QString front, rear; // of pair
};
Clips *g_clips = nullptr;

void makeOrFail(const QString &path, ClipOptions::Picture picture, double seconds = kClipSeconds)
{
    ClipOptions options;
    options.durationSeconds = seconds;
    options.width = 320;
    options.height = 180;
    options.fps = kClipFps;
    options.picture = picture;
    options.frameCode = true;
    QString error;
    ASSERT_TRUE(makeClip(path, options, &error)) << qPrintable(error);
}

int frameCodeOf(const QImage &picture)
{
    return readFrameCode(
        picture.width(), picture.height(), [&](int x, int y) { return qGray(picture.pixel(x, y)); });
}

class InsetPlaybackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_settings = new testsupport::IsolatedSettings;
        g_clips = new Clips;
        const QDir root(g_clips->root.path());
        for (const char *sub : { "pair", "single", "brokenTwin", "twoMoments" })
            root.mkpath(QLatin1String(sub));
        g_clips->pair = root.filePath(QStringLiteral("pair"));
        g_clips->single = root.filePath(QStringLiteral("single"));
        g_clips->brokenTwin = root.filePath(QStringLiteral("brokenTwin"));
        g_clips->twoMoments = root.filePath(QStringLiteral("twoMoments"));
        for (const char *name : { "alwa_20240101_120000_F.mp4", "alwa_20240101_120000_R.mp4",
                 "alwa_20240101_120015_F.mp4", "alwa_20240101_120015_R.mp4" }) {
            const bool front = QLatin1String(name).contains(QLatin1String("_F."));
            makeOrFail(QDir(g_clips->twoMoments).filePath(QLatin1String(name)),
                front ? ClipOptions::Picture::TestPicture : ClipOptions::Picture::ColourBars, 2.0);
        }
        g_clips->front = QDir(g_clips->pair).filePath(QStringLiteral("alwa_20240101_120000_F.mp4"));
        g_clips->rear = QDir(g_clips->pair).filePath(QStringLiteral("alwa_20240101_120000_R.mp4"));
        makeOrFail(g_clips->front, ClipOptions::Picture::TestPicture);
        makeOrFail(g_clips->rear, ClipOptions::Picture::ColourBars);
        QFile::copy(
            g_clips->front, QDir(g_clips->single).filePath(QStringLiteral("alwa_20240101_120000_F.mp4")));
        QFile::copy(
            g_clips->front, QDir(g_clips->brokenTwin).filePath(QStringLiteral("alwa_20240101_120000_F.mp4")));
        testsupport::touchFile(g_clips->brokenTwin, QStringLiteral("alwa_20240101_120000_R.mp4"),
            QByteArrayLiteral("this is no video"));
    }
    static void TearDownTestSuite()
    {
        delete g_clips;
        g_clips = nullptr;
        delete s_settings;
        s_settings = nullptr;
    }

    void SetUp() override { QSettings().remove(QLatin1String(PlaybackSettingsKeys::ShowInset)); }

    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget))
                box->done(QMessageBox::Ok);
        }
        m_delegate.reset();
    }

    void start(const QString &folder)
    {
        m_delegate = std::make_unique<TRVAppDelegate>();
        m_delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_delegate->window()));
        QSignalSpy reloaded(m_delegate.get(), &TRVAppDelegate::mediaListReloaded);
        m_delegate->openMediaDirectory(folder);
        ASSERT_TRUE(reloaded.wait(10000));
        views.emplace(m_delegate->window());
        ui = &*views;
        playback = m_delegate->playback();
        inset = m_delegate->insetPlayback();
        player = m_delegate->playback()->player();
    }

    int rowOf(const QString &fileName) const
    {
        const TRVMediaListModel *model = m_delegate->mediaListModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, TRVMediaListModel::FileColumn).data().toString() == fileName)
                return row;
        }
        return -1;
    }

    void playRow(int row)
    {
        m_delegate->changeAndPlay(m_delegate->mediaListModel()->index(row, TRVMediaListModel::FileColumn));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return playback->loadState() == TRVPlaybackController::LoadState::Started
                    && player->time() > 0;
            },
            15000));
    }

    static int shownFrame(const TRVMediaPlayer *p)
    {
        const TRVVideoFrameBuffer::Frame frame = p->frameBuffer()->currentFrame();
        return frame.isValid() ? frameCodeOf(frame.image) : -1;
    }

    // The frame whose picture the player says it shows (-1 when it does not know).
    static int reportedFrame(const TRVMediaPlayer *p)
    {
        const qint64 shown = p->shownTime();
        return shown < 0 ? -1 : int(std::lround(double(shown) * kClipFps / 1000.0));
    }

    // The pictures both show once both are at rest and the inset has nothing more on its way.
    std::pair<int, int> restingFrames()
    {
        EXPECT_TRUE(waitPaused());
        EXPECT_TRUE(testsupport::waitUntil([&] { return inset->isSettled(); }));
        return { shownFrame(player), shownFrame(inset->player()) };
    }

    // The inset within one picture of the main one, both at rest.
    void expectRestingTogether(const char *after)
    {
        const auto [mainFrame, insetFrame] = restingFrames();
        EXPECT_GE(mainFrame, 0) << after;
        EXPECT_LE(std::abs(mainFrame - insetFrame), 1)
            << after << ": main " << mainFrame << ", inset " << insetFrame;
    }

    bool waitPaused()
    {
        return testsupport::waitUntil(
            [&] { return player->state() == State::Paused && inset->player()->state() == State::Paused; });
    }

    // A key as typed into the focused list.
    void key(Qt::Key k)
    {
        m_delegate->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_delegate->window()));
        ui->mediaListTableView->setFocus();
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_delegate->window();
        QTest::keyClick(focus, k);
    }

    static testsupport::IsolatedSettings *s_settings;
    std::unique_ptr<TRVAppDelegate> m_delegate;
    std::optional<MainWindowViews> views;
    const MainWindowViews *ui = nullptr;
    TRVPlaybackController *playback = nullptr;
    TRVInsetPlayback *inset = nullptr;
    TRVMediaPlayer *player = nullptr;
};

testsupport::IsolatedSettings *InsetPlaybackTest::s_settings = nullptr;

TEST_F(InsetPlaybackTest, TheInsetFollowsPauseSeekAndDoubleSpeed)
{
    start(g_clips->pair);
    playRow(rowOf(QStringLiteral("alwa_20240101_120000_F.mp4")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView(m_delegate->window(), "insetView")->isVisible(); }));
    EXPECT_EQ(inset->twinPath(), g_clips->rear);
    EXPECT_TRUE(inset->player()->isMuted());
    EXPECT_TRUE(testsupport::transportOf(ui->mediaControlBox).swapButton->isEnabled());
    // A third of the video area, in its lower right corner.
    const QRect area = ui->videoContainerView->rect();
    const QRect corner = mainWindowView(m_delegate->window(), "insetView")->geometry();
    EXPECT_NEAR(corner.width(), area.width() / 3, 2);
    EXPECT_GT(corner.left(), area.center().x());
    EXPECT_GT(corner.top(), area.center().y());

    ASSERT_TRUE(testsupport::waitUntil([&] { return shownFrame(player) >= 30; }));
    playback->clickPlayButton();
    expectRestingTogether("pause");

    playback->seekToFraction(0.5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(shownFrame(player) - 150) <= 1; }))
        << shownFrame(player);
    expectRestingTogether("seek");
    // The time labels beside the slider.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text()
            == QStringLiteral("00:05");
    })) << qPrintable(testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text());
    EXPECT_EQ(
        testsupport::transportOf(ui->mediaControlBox).remainingTimeLabel->text(), QStringLiteral("-00:05"));

    // Step by step to 152. libVLC shows no new picture for the first step after a seek, and now
    // and then for the second, in either player: a step is taken again until the main one moves
    // (it shows its picture again meanwhile), and after each the inset is within one picture.
    for (int attempts = 0; shownFrame(player) < 152 && attempts < 8; ++attempts) {
        const int before = shownFrame(player);
        const qint64 shown = player->frameBuffer()->presentedFrames();
        playback->stepFrame();
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return shownFrame(player) != before || player->frameBuffer()->presentedFrames() >= shown + 3;
        }));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return std::abs(shownFrame(player) - shownFrame(inset->player())) <= 1;
        })) << "frame step: main "
            << shownFrame(player) << ", inset " << shownFrame(inset->player());
    }
    EXPECT_EQ(shownFrame(player), 152);

    playback->seekToFraction(0.2);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(shownFrame(player) - 60) <= 1; }))
        << shownFrame(player);
    expectRestingTogether("seek back");
    playback->increaseSpeed();
    playback->clickPlayButton();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return inset->player()->rate() == 2.0f && inset->player()->isPlaying(); }));
    // Running at 2x, every new main picture has the inset's within one picture of it, once both
    // are under way (starting, both run through the pictures decoded ahead at once).
    const int started = shownFrame(player);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownFrame(player) >= started + 45; }));
    int worst = 0;
    std::string seenPairs;
    for (int seen = 0, last = shownFrame(player); seen < 30;) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownFrame(player) != last; }));
        last = shownFrame(player);
        const int other = shownFrame(inset->player());
        worst = std::max(worst, std::abs(last - other));
        seenPairs += " " + std::to_string(last) + "/" + std::to_string(other);
        ++seen;
    }
    EXPECT_LE(worst, 1) << "at 2x, main/inset:" << seenPairs;
    EXPECT_GT(shownFrame(player), 60 + 30);
    playback->clickPlayButton();
    expectRestingTogether("pause at 2x");
}

TEST_F(InsetPlaybackTest, SwapKeepsTheMomentAndMovesTheSelection)
{
    start(g_clips->pair);
    const int frontRow = rowOf(QStringLiteral("alwa_20240101_120000_F.mp4"));
    const int rearRow = rowOf(QStringLiteral("alwa_20240101_120000_R.mp4"));
    playRow(frontRow);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView(m_delegate->window(), "insetView")->isVisible(); }));
    playback->clickPlayButton();
    ASSERT_TRUE(waitPaused());
    playback->seekToFraction(0.6);
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(player->time() - 6000) <= 200; }));
    const qint64 moment = player->time();

    key(Qt::Key_S);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return player->mediaPath() == g_clips->rear
                && playback->loadState() == TRVPlaybackController::LoadState::Started
                && player->state() == State::Paused;
        },
        15000));
    EXPECT_NEAR(double(player->time()), double(moment), 400.0);
    EXPECT_EQ(playback->mediaIndex(), rearRow);
    const QModelIndexList selected = ui->mediaListTableView->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), rearRow);
    // The front camera is now the inset, at the same moment.
    EXPECT_TRUE(testsupport::waitUntil([&] { return inset->twinPath() == g_clips->front; }));
    expectRestingTogether("swap");

    // The swap button does the same, back again.
    testsupport::transportOf(ui->mediaControlBox).swapButton->click();
    EXPECT_TRUE(testsupport::waitUntil([&] { return player->mediaPath() == g_clips->front; }, 15000));
}

// The list holds the front and rear rows of a moment in either order: the next recording is the
// same camera's of the next moment, with the other camera's beside it, never the twin of the moment
// just seen.
TEST_F(InsetPlaybackTest, NextRecordingKeepsToTheCameraAndBringsItsTwin)
{
    start(g_clips->twoMoments);
    const QVector<TRVMediaPtr> rows = playback->mediaList()->medias();
    ASSERT_EQ(rows.size(), 4);
    const auto camera = [&](int row) { return rows.at(row)->mediaName().back(); };
    // Rows 0 and 1 are the first moment, 2 and 3 the next. Start with the camera whose row of the
    // first moment is not followed by its own camera's row: the row below it is then the twin
    // or the other camera.
    const int from = camera(0) != camera(2) ? 0 : 1;
    const int mainNext = camera(2) == camera(from) ? 2 : 3;
    const QString firstPath = rows.at(from)->path();
    const QString nextPath = rows.at(mainNext)->path(), nextTwinPath = rows.at(5 - mainNext)->path();
    // Each step loads the expected recording first, not on the way to it.
    QSignalSpy loads(playback, &TRVPlaybackController::loadBegan);
    const auto loadsNext = [&](const QString &path) {
        return testsupport::waitUntil([&] { return !loads.isEmpty(); }, 15000)
            && loads.first().at(0).toString() == path
            && testsupport::waitUntil(
                [&] { return playback->loadState() == TRVPlaybackController::LoadState::Started; }, 15000);
    };

    playRow(from);
    loads.clear();
    // At the end, the same camera's next recording plays, with its twin as the inset.
    ASSERT_TRUE(loadsNext(nextPath)) << qPrintable(loads.value(0).value(0).toString());
    EXPECT_EQ(playback->mediaIndex(), mainNext);
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return inset->twinPath() == nextTwinPath
            && mainWindowView(m_delegate->window(), "insetView")->isVisible();
    }));

    loads.clear();
    key(Qt::Key_PageUp);
    ASSERT_TRUE(loadsNext(firstPath)) << qPrintable(loads.value(0).value(0).toString());
    loads.clear();
    key(Qt::Key_PageDown);
    ASSERT_TRUE(loadsNext(nextPath)) << qPrintable(loads.value(0).value(0).toString());
}

// Paused where it happened to be (between key frames, where libVLC's own time is off the picture),
// S shows the other camera's picture of the same moment, paused, with the time beside it.
TEST_F(InsetPlaybackTest, PausedSwapShowsTheOtherCameraAtTheSameMoment)
{
    start(g_clips->pair);
    playRow(rowOf(QStringLiteral("alwa_20240101_120000_F.mp4")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView(m_delegate->window(), "insetView")->isVisible(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownFrame(player) >= 100; }));
    key(Qt::Key_Space);
    restingFrames();
    // libVLC still shows the pictures it had ready after its pause notice: the player counts them,
    // so the picture it rests on is the one it reports. On a starved machine libVLC may never show
    // the first picture of the start, and nothing tells which one it showed first: one off then.
    testsupport::waitUntil([&] { return shownFrame(player) == reportedFrame(player); });
    EXPECT_LE(std::abs(shownFrame(player) - reportedFrame(player)), 1)
        << "shows " << shownFrame(player) << ", reports " << reportedFrame(player);
    const auto [paused, insetPaused] = restingFrames();
    ASSERT_GE(paused, 100);
    EXPECT_LE(std::abs(paused - insetPaused), 1);
    const QString elapsed = testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text();

    key(Qt::Key_S);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return player->mediaPath() == g_clips->rear
                && playback->loadState() == TRVPlaybackController::LoadState::Started
                && player->state() == State::Paused && inset->twinPath() == g_clips->front;
        },
        15000))
        << int(playback->loadState()) << " " << int(player->state());
    // The other camera's picture of the same moment (the pictures of a moment carry one code).
    restingFrames();
    testsupport::waitUntil([&] { return shownFrame(player) == reportedFrame(player); });
    const auto [swapped, front] = restingFrames();
    EXPECT_LE(std::abs(swapped - paused), 1) << "rear " << swapped << ", front was " << paused;
    EXPECT_LE(std::abs(front - swapped), 1) << "front now " << front << ", rear " << swapped;
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text(), elapsed);
    EXPECT_FALSE(playback->playInfo()->isPlaying());
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox *>(widget) && widget->isVisible()) << "an alert is open";
}

TEST_F(InsetPlaybackTest, VHidesAndShowsTheInsetAndTheChoiceIsKept)
{
    start(g_clips->pair);
    playRow(rowOf(QStringLiteral("alwa_20240101_120000_F.mp4")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView(m_delegate->window(), "insetView")->isVisible(); }));
    key(Qt::Key_V);
    EXPECT_FALSE(mainWindowView(m_delegate->window(), "insetView")->isVisible());
    EXPECT_FALSE(QSettings().value(QLatin1String(PlaybackSettingsKeys::ShowInset)).toBool());

    // A new window starts with the inset hidden.
    m_delegate.reset();
    start(g_clips->pair);
    EXPECT_FALSE(inset->isEnabled());
    playRow(rowOf(QStringLiteral("alwa_20240101_120000_F.mp4")));
    key(Qt::Key_V);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView(m_delegate->window(), "insetView")->isVisible(); }));
    EXPECT_TRUE(QSettings().value(QLatin1String(PlaybackSettingsKeys::ShowInset)).toBool());
}

TEST_F(InsetPlaybackTest, WithoutATwinThereIsNoInsetAndNothingToSwap)
{
    start(g_clips->single);
    playRow(0);
    EXPECT_EQ(inset->twinIndex(), -1);
    EXPECT_FALSE(testsupport::transportOf(ui->mediaControlBox).swapButton->isEnabled());
    key(Qt::Key_S);
    EXPECT_FALSE(testsupport::waitUntil(
        [&] {
            return mainWindowView(m_delegate->window(), "insetView")->isVisible()
                || playback->waitingForPlayStart();
        },
        1500));
    EXPECT_FALSE(inset->player()->hasMedia());
}

TEST_F(InsetPlaybackTest, ABrokenTwinLeavesTheMainPlaying)
{
    start(g_clips->brokenTwin);
    playRow(rowOf(QStringLiteral("alwa_20240101_120000_F.mp4")));
    EXPECT_FALSE(inset->twinPath().isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->time() > 1500; }));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(mainWindowView(m_delegate->window(), "insetView")->isVisible());
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox *>(widget) && widget->isVisible());
}

// Ctrl+Shift+S while both play: one picture with the front camera's on the left and the rear's on
// the right, each at its own size and of the same moment.
TEST_F(InsetPlaybackTest, CtrlShiftSSavesBothPicturesSideBySide)
{
    start(g_clips->pair);
    // The rear recording is the main one: the front still goes on the left.
    playRow(rowOf(QStringLiteral("alwa_20240101_120000_R.mp4")));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return mainWindowView(m_delegate->window(), "insetView")->isVisible(); }));
    QTemporaryDir saved;
    const QString target = QDir(saved.path()).filePath(QStringLiteral("both.png"));
    TRVFrameCapture *capture = m_delegate->frameCapture();
    capture->setSavePathQuestion([&](const QString &, const QString &) { return target; });
    bool opened = false;
    capture->setUrlOpener([&](const QUrl &) { return opened = true; });

    ASSERT_TRUE(testsupport::waitUntil([&] { return inset->player()->isPlaying(); }, 15000));
    m_delegate->window()->activateWindow();
    QTest::keyClick(m_delegate->window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened; }, 15000));

    const QImage both(target);
    ASSERT_EQ(both.size(), QSize(640, 180));
    const QImage front = both.copy(0, 0, 320, 180), rear = both.copy(320, 0, 320, 180);
    const int frontFrame = frameCodeOf(front), rearFrame = frameCodeOf(rear);
    EXPECT_GE(frontFrame, 0);
    EXPECT_LT(frontFrame, 300);
    EXPECT_LE(std::abs(frontFrame - rearFrame), 3) << frontFrame << " " << rearFrame;
    // The front camera's picture on the left: nearer in colour to what the inset (front) shows.
    const QImage shownFront = inset->player()->frameBuffer()->currentFrame().image.scaled(320, 180);
    const QImage shownRear = player->frameBuffer()->currentFrame().image.scaled(320, 180);
    const auto distance = [](const QImage &a, const QImage &b) {
        double sum = 0;
        for (int y = 40; y < 180; y += 4) {
            for (int x = 0; x < 320; x += 4) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                    + std::abs(qBlue(p) - qBlue(q));
            }
        }
        return sum;
    };
    EXPECT_LT(distance(front, shownFront), distance(front, shownRear));
    EXPECT_LT(distance(rear, shownRear), distance(rear, shownFront));
}

TEST(SideBySideCaptureTest, JoinsBothPicturesAtTheirOwnSizeLeftFirst)
{
    QTemporaryDir dir;
    const QString left = QDir(dir.path()).filePath(QStringLiteral("left.jpg"));
    const QString right = QDir(dir.path()).filePath(QStringLiteral("right.jpg"));
    const QString joined = QDir(dir.path()).filePath(QStringLiteral("both.jpg"));
    QImage a(1920, 1080, QImage::Format_RGB32), b(1280, 720, QImage::Format_RGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    ASSERT_TRUE(a.save(left) && b.save(right));
    QString error;
    ASSERT_TRUE(TRVFrameCapture::joinSideBySide(left, right, joined, &error)) << qPrintable(error);
    const QImage both(joined);
    EXPECT_EQ(both.size(), QSize(3200, 1080));
    EXPECT_GT(both.pixelColor(960, 540).red(), 200);
    EXPECT_GT(both.pixelColor(1920 + 640, 360).blue(), 200);
    EXPECT_LT(both.pixelColor(1920 + 640, 1000).value(), 30); // black below the smaller picture
    EXPECT_FALSE(
        TRVFrameCapture::joinSideBySide(left, QDir(dir.path()).filePath(QStringLiteral("none.jpg")), joined));
}

// A seek made just as a recording comes to rest shows its picture (libVLC lost every other one).
TEST_F(InsetPlaybackTest, ASeekJustAfterAPauseShowsItsPicture)
{
    start(g_clips->single);
    playRow(0);
    for (int round = 0; round < 6; ++round) {
        const bool back = round % 2 == 1;
        const int from = shownFrame(player);
        if (round > 0) {
            playback->clickPlayButton();
            ASSERT_TRUE(testsupport::waitUntil([&] { return player->state() == State::Playing; }));
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return shownFrame(player) >= from + 10; }));
        playback->clickPlayButton();
        ASSERT_TRUE(testsupport::waitUntil([&] { return player->state() == State::Paused; }));
        playback->seekToFraction(back ? 0.2 : 0.5);
        const int target = back ? 60 : 150;
        EXPECT_TRUE(testsupport::waitUntil([&] { return std::abs(shownFrame(player) - target) <= 1; }, 5000))
            << "round " << round << ": " << shownFrame(player);
    }
}

} // namespace
