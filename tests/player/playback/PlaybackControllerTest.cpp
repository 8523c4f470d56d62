// Playback through the real main window and the real libVLC player, on short ffmpeg clips.
#include "TRVAppDelegate.h"

#include "ClipMaker.h"
#include "CustomWindow.h"
#include "DemoDrive.h"
#include "GraphView.h"
#include "IsolatedSettings.h"
#include "MainWindowViews.h"
#include "RQProgressIndicator.h"
#include "TRVBlackBoxData.h"
#include "TRVMediaList.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"
#include "TRVMediaPlayer.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackBinder.h"
#include "TRVPlaybackController.h"
#include "TRVVideoFrameBuffer.h"
#include "TRVVideoView.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"
#include "TransportControls.h"
#include "ZNImageButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using State = TRVMediaPlayer::State;

// Clips of the suite, made once: a folder of three short recordings in a row, one long enough for
// 10-second jumps, and one with a broken recording before a good one.
struct Clips
{
    // QTemporaryDir deletes its folder when it is destroyed, so the generated clips last exactly
    // as long as this struct does. The paths below are plain strings inside that folder and are
    // useless once it has gone.
    QTemporaryDir root;
    QString run, longOne, broken, telemetry;
};
// Null except between SetUpTestSuite() and TearDownTestSuite(). The tests share these clips, so a
// test that deletes or changes a file has to work on its own copy.
Clips *g_clips = nullptr;

// A void function, because ASSERT_TRUE returns without a value. The return leaves only this
// helper: a clip that fails is recorded as a failure and the caller carries on with its next line.
void makeOrFail(const QString &path, double seconds, bool audio)
{
    ClipOptions options;
    options.durationSeconds = seconds;
    options.width = 320;
    options.height = 180;
    options.fps = 15;
    options.withAudio = audio;
    QString error;
    ASSERT_TRUE(makeClip(path, options, &error)) << qPrintable(error);
}

class PlaybackControllerTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The isolated settings are created before
    // anything else, so they are in place before start() builds an application delegate.
    static void SetUpTestSuite()
    {
        s_settings = new testsupport::IsolatedSettings;
        g_clips = new Clips;
        const QDir root(g_clips->root.path());
        // The subfolders have to exist before clips are written into them, since the paths set
        // below are only strings.
        for (const char *sub : { "run", "long", "broken", "telemetry" })
            root.mkpath(QLatin1String(sub));
        g_clips->run = root.filePath(QStringLiteral("run"));
        g_clips->longOne = root.filePath(QStringLiteral("long"));
        g_clips->broken = root.filePath(QStringLiteral("broken"));
        g_clips->telemetry = root.filePath(QStringLiteral("telemetry"));
        // The times in the names rise, so the three clips are rows 0, 1 and 2 of the list. They
        // carry sound: the tests expect direction 0 for the _F recording in row 0 and direction 1
        // for the _R one in row 2.
        for (const char *name :
            { "alwa_20240101_120000_F.mp4", "alwa_20240101_120100_F.mp4", "alwa_20240101_120200_R.mp4" })
            makeOrFail(QDir(g_clips->run).filePath(QLatin1String(name)), 3.0, true);
        // At 25 seconds the arithmetic of the jump tests is simple: the slider has 1000 steps, so
        // one step is 25 ms, a 10-second jump is 400 steps and step 200 is the 5-second mark.
        makeOrFail(
            QDir(g_clips->longOne).filePath(QStringLiteral("alwa_20240101_130000_F.mp4")), 25.0, false);
        // The text file is dated a minute before the good clip, which makes it row 0 and the
        // playable one row 1.
        testsupport::touchFile(g_clips->broken, QStringLiteral("alwa_20240101_140000_F.mp4"),
            QByteArrayLiteral("this is no video"));
        makeOrFail(QDir(g_clips->broken).filePath(QStringLiteral("alwa_20240101_140100_F.mp4")), 3.0, false);
        const QString withTrack
            = QDir(g_clips->telemetry).filePath(QStringLiteral("alwa_20240517_082510_F.mp4"));
        // The clip must be finished before the telemetry is injected, because injectTelemetry()
        // works on the existing file. Four samples go into four seconds of video, and the
        // telemetry test expects to read exactly four back.
        makeOrFail(withTrack, 4.0, false);
        const DemoDrive drive = DemoDrive::seoulMorning();
        QString error;
        ASSERT_TRUE(injectTelemetry(withTrack, drive.samples(drive.start().addSecs(60), 4), &error))
            << qPrintable(error);
    }
    // Deleting the clips also removes their folder from disk. The settings were created first and
    // go last, after the per-test delegates have been destroyed.
    static void TearDownTestSuite()
    {
        delete g_clips;
        g_clips = nullptr;
        delete s_settings;
        s_settings = nullptr;
    }

    // Alerts left open by a test are closed while the window they belong to still exists; only
    // then is the delegate destroyed. The pointers that start() filled in are dangling from here
    // on, which is fine because googletest builds a new fixture for each test.
    void TearDown() override
    {
        closeAlerts();
        m_delegate.reset();
    }

    // The started main window with the recordings of folder listed.
    void start(const QString &folder = QString())
    {
        // Without a folder the window comes up with an empty list. The pointers of the fixture are
        // null until this method has run, so a test calls it before it touches playback, info,
        // player or ui.
        m_delegate = std::make_unique<TRVAppDelegate>();
        m_delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_delegate->window()));
        if (!folder.isEmpty()) {
            // The spy is connected before the folder is opened. wait() runs the event loop and
            // counts only a signal that arrives while it is waiting, so this relies on the reload
            // finishing after openMediaDirectory() has returned.
            QSignalSpy reloaded(m_delegate.get(), &TRVAppDelegate::mediaListReloaded);
            m_delegate->openMediaDirectory(folder);
            ASSERT_TRUE(reloaded.wait(10000));
        }
        // The views are looked up in the window, so they can only be collected once the window
        // exists. ui points into the optional itself and stays valid as long as views keeps its
        // value.
        views.emplace(m_delegate->window());
        ui = &*views;
        playback = m_delegate->playback();
        info = m_delegate->playback()->playInfo();
        player = m_delegate->playback()->player();
    }

    // Calls the delegate's handler with the model index of the row, counted from 0, without
    // sending mouse events. It returns as soon as the load has been requested; waitPlaying() or a
    // signal tells when it is done.
    void doubleClickRow(int row)
    {
        m_delegate->changeAndPlay(m_delegate->mediaListModel()->index(row, TRVMediaListModel::FileColumn));
    }

    // Three conditions, because each alone can be true too early. A new load raises
    // waitingForPlayStart() at once, which keeps the previous recording's playing state from
    // counting, and a time above 0 shows that the new one is really advancing.
    bool waitPlaying(int timeoutMs = 15000)
    {
        return testsupport::waitUntil(
            [&] { return !playback->waitingForPlayStart() && info->isPlaying() && player->time() > 0; },
            timeoutMs);
    }

    // Looks at the player's own state only. The controller reacts to the end separately, so a test
    // that goes on to use the slider or the play button calls waitEndShown() as well.
    bool waitEnded(int timeoutMs = 15000)
    {
        return testsupport::waitUntil([&] { return player->state() == State::Ended; }, timeoutMs);
    }

    // The end notice has been handled: the play image and the slider at the end.
    bool waitEndShown()
    {
        // Needed after waitEnded() before a test moves the slider: otherwise the handling of the
        // end could still set the slider to its last step and overwrite the test's value.
        return testsupport::waitUntil([&] {
            return !info->isPlaying()
                && testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->value()
                == TRVPlaybackController::kSliderSteps;
        });
    }

    // Returns the first visible message box among the top-level windows, or null if there is none.
    // Hidden boxes are skipped because a closed one can stay in the list until it is deleted.
    static QMessageBox *openAlert()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // done() hides the box, so the next openAlert() no longer finds it and the loop comes to an
    // end. Events are processed in between, and an alert that opens during that is caught by the
    // next round.
    static void closeAlerts()
    {
        while (QMessageBox *box = openAlert()) {
            box->done(QMessageBox::Ok);
            QCoreApplication::processEvents();
        }
    }

    // Shared by the whole suite, unlike the members below, which are new for each test.
    static testsupport::IsolatedSettings *s_settings;
    // Owns the application under test. The raw pointers below are obtained through it and are
    // never deleted here.
    std::unique_ptr<TRVAppDelegate> m_delegate;
    std::optional<MainWindowViews> views;
    const MainWindowViews *ui = nullptr;
    TRVPlaybackController *playback = nullptr;
    TRVPlayInfo *info = nullptr;
    TRVMediaPlayer *player = nullptr;
};

testsupport::IsolatedSettings *PlaybackControllerTest::s_settings = nullptr;

// Checks the state before any recording is loaded, so start() gets no folder and the list stays
// empty.
TEST_F(PlaybackControllerTest, StartsHiddenAtVolume70WithEveryControlExplained)
{
    start();
    EXPECT_FALSE(mainWindowView<TRVVideoView>(m_delegate->window(), "video1View")->isVisible());
    EXPECT_EQ(playback->volume(), 70u);
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).volumeSlider->value(), 70);
    EXPECT_EQ(player->volume(), 70);
    EXPECT_FALSE(info->isPlaying());
    // -1 stands for no row chosen yet; rows count from 0.
    EXPECT_EQ(playback->mediaIndex(), -1);
    // Nothing to play yet: an empty library refuses.
    EXPECT_FALSE(playback->playAtIndex(0));
    // The refused call must not leave the controller waiting, since a load in progress makes it
    // refuse further ones.
    EXPECT_FALSE(playback->waitingForPlayStart());
    // A braced list in a range-for needs one common element type. The cast turns the first entry
    // into a QWidget pointer like the other two.
    for (QWidget *area : { static_cast<QWidget *>(ui->mediaControlBox), ui->headBox, ui->sideButtonBox }) {
        // findChildren() searches recursively, so buttons nested in inner containers are checked
        // too. The object name in the message tells which one lacks its tooltip.
        for (QAbstractButton *button : area->findChildren<QAbstractButton *>())
            EXPECT_FALSE(button->toolTip().isEmpty()) << qPrintable(button->objectName());
    }
    EXPECT_FALSE(testsupport::transportOf(ui->mediaControlBox).volumeSlider->toolTip().isEmpty());
    EXPECT_FALSE(testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->toolTip().isEmpty());
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).playButton->toolTip(),
        QStringLiteral("Play / Pause (Space)"));
}

// The whole run: load, play with sound, the step to the next rows, the last one staying at its end,
// and a double click on it replaying it from the start.
TEST_F(PlaybackControllerTest, PlaysThroughTheListAndTheLastStaysAtItsEnd)
{
    start(g_clips->run);
    doubleClickRow(0);
    // Checked without running the event loop first: the waiting state and the indicator have to be
    // there as soon as the double click has been handled.
    EXPECT_TRUE(playback->waitingForPlayStart());
    EXPECT_TRUE(ui->progressIndicator->isVisible());
    {
        // Centred across the head box (the window's width), not only across the video, and
        // about halfway down the video.
        QWidget *window = m_delegate->window();
        // The three widgets may have different parents, so their rectangles are mapped into window
        // coordinates before they are compared.
        const QRect indicator(
            ui->progressIndicator->mapTo(window, QPoint(0, 0)), ui->progressIndicator->size());
        const QRect head(ui->headBox->mapTo(window, QPoint(0, 0)), ui->headBox->size());
        const QRect video(
            ui->videoContainerView->mapTo(window, QPoint(0, 0)), ui->videoContainerView->size());
        EXPECT_FALSE(indicator.isEmpty());
        // One pixel of tolerance, because QRect::center() works in whole pixels: a rectangle from
        // x = 0 with a width of 1020 has its centre at 509, not 509.5, so an odd and an even width
        // can differ by one.
        EXPECT_LE(std::abs(indicator.center().x() - head.center().x()), 1);
        EXPECT_LE(std::abs(indicator.center().y() - video.center().y()), 1);
    }
    EXPECT_FALSE(playback->playAtIndex(1)); // refused while loading
    ASSERT_TRUE(waitPlaying());
    EXPECT_EQ(playback->mediaIndex(), 0);
    EXPECT_TRUE(mainWindowView<TRVVideoView>(m_delegate->window(), "video1View")->isVisible());
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).playButton->imageName(),
        QStringLiteral("icon_pause_n"));
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).speedTextButton->text(), QStringLiteral("1.0x"));
    // These states follow the start of playback with a delay of their own, so each is polled
    // instead of being read once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return info->audioMediaDirection() == 0; }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !ui->progressIndicator->isVisible(); }));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->value() > 0; }));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return testsupport::transportOf(ui->mediaControlBox)
            .sizeTextButton->text()
            .endsWith(QLatin1Char('x'));
    }));
    EXPECT_FALSE(player->isMuted());

    // No call starts rows 1 and 2; the controller has to step on by itself each time a recording
    // ends. The long timeout covers two whole 3-second clips and the loads between them.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return playback->mediaIndex() == 2 && info->isPlaying(); }, 30000));
    // The rear recording's sound.
    EXPECT_TRUE(testsupport::waitUntil([&] { return info->audioMediaDirection() == 1; }));
    // The selection in the list has to have moved along with the automatic steps and must be that
    // single row.
    const QModelIndexList selected = ui->mediaListTableView->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 2);

    ASSERT_TRUE(waitEnded());
    // preparingPlayNext() shows that the controller has dealt with the end. The next check is
    // meant to run into its timeout: it passes only if no load begins during the full 2.5 seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return playback->preparingPlayNext(); }, 5000));
    // Nothing comes after the last row.
    EXPECT_FALSE(testsupport::waitUntil([&] { return playback->waitingForPlayStart(); }, 2500));
    EXPECT_EQ(playback->mediaIndex(), 2);
    EXPECT_EQ(player->state(), State::Ended);
    EXPECT_TRUE(mainWindowView<TRVVideoView>(m_delegate->window(), "video1View")->isVisible());
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->value(),
        TRVPlaybackController::kSliderSteps);
    EXPECT_EQ(
        testsupport::transportOf(ui->mediaControlBox).playButton->imageName(), QStringLiteral("icon_play_n"));

    // The same row is already loaded and at its end, so this must load it afresh. A time above 0
    // but below 2500 ms in a 3-second clip shows that it runs from the start again.
    doubleClickRow(2);
    ASSERT_TRUE(waitPlaying());
    EXPECT_LT(player->time(), 2500);
    EXPECT_EQ(playback->mediaIndex(), 2);
}

// Uses the last row on purpose. In an earlier row the end would lead on to the next recording and
// there would be no resting end position to play from.
TEST_F(PlaybackControllerTest, PlayAtTheEndReloadsOrResumesWhereTheSliderWas)
{
    start(g_clips->run);
    ASSERT_TRUE(playback->playAtIndex(2));
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(waitEndShown());

    // Slider still at the end: the recording is loaded again from the start.
    ASSERT_GE(testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->value(), 998);
    // waitingForPlayStart() tells the two outcomes apart: true here, as the recording is loaded
    // again, and false further down, where the loaded one merely resumes.
    playback->clickPlayButton();
    EXPECT_TRUE(playback->waitingForPlayStart());
    ASSERT_TRUE(waitPlaying());
    EXPECT_LT(player->time(), 2500);

    // Moved back at the end: it resumes there.
    ASSERT_TRUE(waitEnded());
    ASSERT_TRUE(waitEndShown());
    // Step 500 of 1000 is 1.5 seconds into the 3-second clip. The accepted range of 1000 to 2900
    // ms leaves room for a seek that lands a little early and for the time that passes before the
    // poll sees it.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(500);
    playback->clickPlayButton();
    EXPECT_FALSE(playback->waitingForPlayStart());
    ASSERT_TRUE(waitPlaying());
    EXPECT_GE(player->time(), 1000);
    EXPECT_LT(player->time(), 2900);

    // Pause and play again.
    playback->clickPlayButton();
    // The player's state and the state shown to the user change separately, so both are awaited
    // before the play button's image is checked.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return player->state() == State::Paused && !info->isPlaying(); }));
    EXPECT_TRUE(mainWindowView<TRVVideoView>(m_delegate->window(), "video1View")
                    ->isVisible()); // the paused picture stays
    EXPECT_EQ(
        testsupport::transportOf(ui->mediaControlBox).playButton->imageName(), QStringLiteral("icon_play_n"));
}

TEST_F(PlaybackControllerTest, PositionSliderFromTheLastStepsSetsTheRecordingsLength)
{
    start(g_clips->longOne);
    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());
    // Paused first, so that the time can change only through the slider and not through playback.
    playback->clickPlayButton();
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->state() == State::Paused; }));
    // Taken from the player instead of assuming 25000 ms, because an encoded file's length can
    // differ a little from the one asked for.
    const qint64 length = player->length();
    ASSERT_GT(length, 20000);

    // Below 0.998 the slider seeks by position and the paused picture stays paused.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(500);
    // Step 500 is half the length, about 12.5 seconds here. The tolerance of 1.5 seconds allows
    // for a seek that does not land exactly on the requested time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::abs(player->time() - length / 2) < 1500; }));
    EXPECT_EQ(player->state(), State::Paused);

    // From 0.998 on the time is set to the length itself: the recording is at its end.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(998);
    // Both outcomes count as the end: the player reports Ended, or it stays within 40 ms of the
    // length.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return player->state() == State::Ended || player->time() >= length - 40; }));
}

TEST_F(PlaybackControllerTest, JumpsSettleAndStopAtTheEnds)
{
    start(g_clips->longOne);
    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());
    // Far enough in that the fall below 1000 ms after the jump back can only come from the jump.
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->time() >= 1500; }));

    // In the first 10 seconds a jump back goes to the start.
    playback->jumpBackward();
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->time() < 1000; }));

    playback->jumpForward();
    // A jump first only notes its target and stays in the moving state until it has settled.
    // movingPosition() is that target as a fraction of the length: from 0.8 s it would be 10.8 /
    // 25 = 0.432, inside the 0.08 allowed around 0.4.
    EXPECT_TRUE(playback->moving());
    const double target = playback->movingPosition();
    EXPECT_NEAR(target, 10.0 / 25.0, 0.08);
    playback->jumpForward(); // still settling: ignored
    playback->jumpBackward();
    // Neither of the two extra calls may shift the target. If they were added up, repeated presses
    // would run away from a position the player has not reached yet.
    EXPECT_DOUBLE_EQ(playback->movingPosition(), target);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !playback->moving(); }));
    // The lower bound allows for an inexact seek, the upper one for playback running on while the
    // jump settles.
    EXPECT_GE(player->time(), 9000);
    EXPECT_LT(player->time(), 15000);
    EXPECT_TRUE(testsupport::waitUntil([&] { return info->position() >= 0.35; }));

    // Past 10 seconds a jump back is 10 seconds.
    const qint64 before = player->time();
    playback->jumpBackward();
    EXPECT_TRUE(playback->moving());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !playback->moving(); }));
    // Less than the full 10 seconds is required, because playback continues during the check. From
    // 11000 ms the jump aims at 1000 ms, and a time below 4000 ms is accepted.
    EXPECT_TRUE(testsupport::waitUntil([&] { return player->time() < before - 7000; }));

    // With less than 10 seconds left a jump forward goes to the end.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(800); // 20 s
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->time() >= 19000 && !playback->moving(); }));
    playback->jumpForward();
    // Only 5 of the 25 seconds are left, so there is no target to settle on: the jump goes
    // straight to the end and never enters the moving state.
    EXPECT_FALSE(playback->moving());
    ASSERT_TRUE(waitEnded(8000));
}

// Paused, the 10-second jumps move the picture, the time labels and the sliders alike, and they stay.
TEST_F(PlaybackControllerTest, JumpsWhilePausedMoveTheTimeAndTheSliders)
{
    start(g_clips->longOne);
    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());
    // Step 480 of 1000 is 12 seconds of 25. The seek is made while playing, and the pause follows
    // only once it has landed.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(480); // 12 s
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->time() >= 11500 && !playback->moving(); }));
    playback->clickPlayButton();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return player->state() == State::Paused && !info->isPlaying(); }));
    // A whole second as the starting point, so that the label texts in the table below can be
    // compared exactly.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(200); // 5 s, at rest
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text()
            == QStringLiteral("00:05");
    }));

    // Each row starts where the one before it ended: 5 s to 15 s, back to 5 s, and to 15 s again.
    // At 15 s the slider is at 15 / 25 of 1000 = 600 and 10 s remain, shown as a negative time.
    const struct
    {
        // A pointer to a member function, so that both directions run through the same checks.
        void (TRVPlaybackController::*jump)();
        const char *elapsed, *remaining;
        int slider;
    } steps[] = {
        { &TRVPlaybackController::jumpForward, "00:15", "-00:10", 600 },
        { &TRVPlaybackController::jumpBackward, "00:05", "-00:20", 200 },
        { &TRVPlaybackController::jumpForward, "00:15", "-00:10", 600 },
    };
    for (const auto &step : steps) {
        (playback->*step.jump)();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !playback->moving(); }));
        // The labels and both sliders have to agree within the same poll, which rules out one of
        // them being right only for a moment. Ten slider steps of tolerance are 0.25 seconds of
        // this clip.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text()
                    == QLatin1String(step.elapsed)
                    && testsupport::transportOf(ui->mediaControlBox).remainingTimeLabel->text()
                    == QLatin1String(step.remaining)
                    && std::abs(testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->value()
                           - step.slider)
                    <= 10
                    && std::abs(ui->videoPositionSliderForFullScreen->value() - step.slider) <= 10;
            },
            3000))
            << step.elapsed << ": "
            << qPrintable(testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->text()) << " "
            << qPrintable(testsupport::transportOf(ui->mediaControlBox).remainingTimeLabel->text())
            << " slider " << testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->value();
        EXPECT_EQ(player->state(), State::Paused);
        // The picture went there too (libVLC reports the time once the seek has landed).
        const qint64 target
            = QTime::fromString(QLatin1String(step.elapsed), QStringLiteral("mm:ss")).msecsSinceStartOfDay();
        // The labels and sliders can show the target before the picture is there, so the player's
        // own time is checked separately. "00:15" is parsed to 15000 ms and 700 ms either way are
        // accepted.
        EXPECT_TRUE(testsupport::waitUntil([&] { return std::abs(player->time() - target) <= 700; }))
            << player->time();
    }
}

// A seek's delayed second step belongs to the item it was made on, not to the next load.
TEST_F(PlaybackControllerTest, ALoadRightAfterASeekStartsAtTheBeginning)
{
    start(g_clips->longOne);
    // The same sequence for the two kinds of delayed second step: that of a jump, and that of the
    // slider when it is moved backwards.
    for (const bool jump : { true, false }) {
        ASSERT_TRUE(playback->playAtIndex(0));
        ASSERT_TRUE(waitPlaying());
        testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(800);
        ASSERT_TRUE(testsupport::waitUntil([&] { return player->time() >= 19000 && !playback->moving(); }));
        if (jump)
            playback->jumpBackward(); // settles 0.2 s later
        else
            testsupport::transportOf(ui->mediaControlBox)
                .videoPositionSlider->setValue(600); // a step back, set again 0.1 s later
        // Called without running the event loop in between, so the delayed step is still pending
        // when the new load begins.
        ASSERT_TRUE(playback->playAtIndex(0));
        ASSERT_TRUE(waitPlaying());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !playback->moving() && player->time() > 500; }));
        // A step carried over would show clearly: the jump back from 20 s aims at 10 s and slider
        // step 600 at 15 s, both well above 5000 ms. The wait for more than 500 ms gives the 0.2 s
        // and 0.1 s delays time to run out first.
        EXPECT_LT(player->time(), 5000) << jump;
    }
}

TEST_F(PlaybackControllerTest, SpeedVolumeAndSizeSteps)
{
    start(g_clips->longOne);
    // Volume within 0..200, the slider and the player following.
    const struct
    {
        // Volumes are unsigned, so a step down from 5 has to stop at 0 instead of wrapping round
        // to a huge number. One step is 10, which makes 195 reach the upper limit of 200.
        quint64 from;
        bool up;
        quint64 expected;
    } volumes[] = { { 195, true, 200 }, { 200, true, 200 }, { 5, false, 0 }, { 0, false, 0 },
        { 70, true, 80 }, { 70, false, 60 } };
    for (const auto &step : volumes) {
        playback->setVolume(step.from);
        step.up ? playback->volumeUp() : playback->volumeDown();
        EXPECT_EQ(playback->volume(), step.expected) << step.from;
        EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).volumeSlider->value(), int(step.expected));
        EXPECT_EQ(player->volume(), int(step.expected));
    }
    // The opposite direction: setValue() emits valueChanged() as a drag does, and the controller
    // has to take the value over from the slider.
    testsupport::transportOf(ui->mediaControlBox).volumeSlider->setValue(120); // as the user moves it
    EXPECT_EQ(playback->volume(), 120u);

    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());
    playback->decreaseSpeed(); // at 1x nothing
    EXPECT_DOUBLE_EQ(info->speed(), 1.0);
    playback->increaseSpeed();
    playback->increaseSpeed(); // 2x stays 2x
    EXPECT_DOUBLE_EQ(info->speed(), 2.0);
    EXPECT_EQ(testsupport::transportOf(ui->mediaControlBox).speedTextButton->text(), QStringLiteral("2.0x"));
    // Both sides are checked, the speed the controller keeps for display and the rate the player
    // really uses. The rate is a float, hence the float comparison.
    EXPECT_FLOAT_EQ(player->rate(), 2.0f);
    playback->decreaseSpeed();
    EXPECT_DOUBLE_EQ(info->speed(), 1.0);
    EXPECT_FLOAT_EQ(player->rate(), 1.0f);

    CustomWindow *window = m_delegate->window();
    const QRect frame = window->geometry();
    playback->sizeUp();
    // The window grows by 204 x 128 points, a fifth of its smallest size of 1020 x 640, and its
    // lower left corner stays where it is.
    EXPECT_EQ(window->geometry().size(), frame.size() + QSize(204, 128));
    EXPECT_EQ(window->geometry().bottomLeft(), frame.bottomLeft());
    playback->sizeDown();
    playback->sizeDown(); // not below the smallest size
    EXPECT_EQ(window->geometry().size(), QSize(1020, 640));

    // Near the screen's size a step up is full screen; a step down leaves it.
    const QRect screen = window->screen()->geometry();
    // Leaves 150 points of screen height free. Another step of 128 would leave only 22, less than
    // the 100 points a normal window has to keep, so the step switches to full screen.
    window->setGeometry(QRect(screen.topLeft(), QSize(screen.width() - 100, screen.height() - 150)));
    playback->sizeUp();
    EXPECT_TRUE(window->isFullScreen());
    playback->sizeDown();
    EXPECT_FALSE(window->isFullScreen());

    playback->clickPlayButton();
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->state() == State::Paused; }));
    // Size steps are ignored unless a recording is playing, so the geometry has to be identical
    // afterwards.
    const QRect paused = window->geometry();
    playback->sizeUp(); // not while paused
    playback->sizeDown();
    EXPECT_EQ(window->geometry(), paused);
    // A new load returns to 1x and leaves full screen.
    window->enterFullscreen();
    playback->increaseSpeed();
    // Nothing else here resets the window or the speed, so the load alone has to bring back the
    // normal window and 1x.
    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_DOUBLE_EQ(info->speed(), 1.0);
    EXPECT_FLOAT_EQ(player->rate(), 1.0f);
}

// The last second of a recording reads "00:00" left and counts as no longer playing.
TEST_F(PlaybackControllerTest, TheLastSecondIsNotPlaying)
{
    // Milliseconds are cut towards zero: -400 becomes 0 and loses its sign, and -1400 becomes one
    // second. Hours appear only when needed and without a leading zero: 3725000 ms are 1 h, 2 min
    // and 5 s.
    const struct
    {
        qint64 ms;
        const char *text;
    } times[] = { { 0, "00:00" }, { -400, "00:00" }, { -1400, "-00:01" }, { 65000, "01:05" },
        { -3725000, "-1:02:05" } };
    for (const auto &row : times)
        EXPECT_EQ(TRVPlaybackController::timeText(row.ms), QLatin1String(row.text)) << row.ms;

    start(g_clips->longOne);
    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());
    // Step 950 is 23.75 of 25 seconds. That leaves about 1.25 seconds, so the polling begins
    // before the last second does.
    testsupport::transportOf(ui->mediaControlBox).videoPositionSlider->setValue(950);
    // Starts as true, so the final check can pass only if the poll really caught the last second
    // and stored false.
    bool playingInLastSecond = true;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const qint64 left = player->remainingTime();
        // The remaining time is negative and rises towards 0, so the last second is the range
        // between -1000 and 0, both excluded. The answer is taken in the same poll, because a
        // moment later the recording may have ended.
        if (player->state() != State::Playing || left <= -1000 || left >= 0)
            return false;
        playingInLastSecond = TRVPlaybackController::playsBeforeEnd(player);
        return true;
    }));
    EXPECT_FALSE(playingInLastSecond);
}

TEST_F(PlaybackControllerTest, PlayAtIndexClampsToTheList)
{
    start(g_clips->run);
    // An index below the list becomes the first row and one above it the last, here 99 becomes 2
    // with three files. waitPlaying() stands between the calls because a second load is refused
    // while the first is under way.
    ASSERT_TRUE(playback->playAtIndex(-5));
    EXPECT_EQ(playback->mediaIndex(), 0);
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(playback->playAtIndex(99));
    EXPECT_EQ(playback->mediaIndex(), 2);
    EXPECT_TRUE(player->mediaPath().endsWith(QStringLiteral("alwa_20240101_120200_R.mp4")));
    ASSERT_TRUE(waitPlaying());
}

// Not a video, then removed from the card: each load is given up with an alert naming the file,
// and the next double click plays.
TEST_F(PlaybackControllerTest, ABrokenRecordingIsReportedAndThePlayerStaysUsable)
{
    // A folder of its own, because this test deletes a recording and the shared clips must stay as
    // they are for the other tests.
    QTemporaryDir card;
    for (const QString &name : QDir(g_clips->broken).entryList(QDir::Files))
        QFile::copy(QDir(g_clips->broken).filePath(name), card.filePath(name));
    start(card.path());
    // Connected after start(), since playback is null before that, and before the first double
    // click, so that no failure is missed.
    QSignalSpy failed(playback, &TRVPlaybackController::loadFailed);

    doubleClickRow(0);
    ASSERT_TRUE(failed.wait(15000));
    // The load has to be fully given up and not just reported: while the controller is waiting it
    // refuses the next one.
    EXPECT_FALSE(playback->waitingForPlayStart());
    QMessageBox *alert = openAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(),
        QStringLiteral("The recording \"alwa_20240101_140000_F.mp4\" could not be played."));
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !ui->progressIndicator->isVisible(); }));
    closeAlerts();

    doubleClickRow(1);
    ASSERT_TRUE(waitPlaying());

    // The same row again after its file has gone.
    ASSERT_TRUE(QFile::remove(card.filePath(QStringLiteral("alwa_20240101_140100_F.mp4"))));
    // The recording already loaded may play to its end first, and stopPlay() then lets go of it.
    // The double click that follows therefore has to open the missing file anew.
    ASSERT_TRUE(waitEnded());
    playback->stopPlay();
    doubleClickRow(1);
    ASSERT_TRUE(failed.wait(15000));
    ASSERT_NE(openAlert(), nullptr);
    EXPECT_TRUE(openAlert()->informativeText().contains(QStringLiteral("alwa_20240101_140100_F.mp4")));
    closeAlerts();
    doubleClickRow(0);
    // Checked right after the second failure, since a waiting state left over from it would block
    // this load. The wait below lets this one finish too, and TearDown() closes its alert.
    EXPECT_TRUE(playback->waitingForPlayStart()); // not refused
    ASSERT_TRUE(failed.wait(15000));
}

// Files that are no video, each loaded again and again before a good recording: every load is
// given up and reported, none counts as started, and none ends as a played recording that steps
// on to the next row (libVLC reports "playing" for a moment before the end of such a file).
TEST_F(PlaybackControllerTest, EveryLoadOfAFileThatIsNoVideoIsReported)
{
    QTemporaryDir card;
    QFile good(QDir(g_clips->broken).filePath(QStringLiteral("alwa_20240101_140100_F.mp4")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // The good clip is read into memory so that its first 2048 bytes can serve as a recording that
    // begins correctly and then breaks off.
    const QByteArray video = good.readAll();
    // Three kinds of unplayable file: text, an empty file and a truncated video. Their names sort
    // before the good recording, so they are rows 0 to 2 and the good one is row 3.
    const struct
    {
        const char *name;
        QByteArray content;
    } files[] = {
        { "alwa_20240101_135600_F.mp4", QByteArrayLiteral("this is no video") },
        { "alwa_20240101_135700_F.mp4", QByteArray() },
        { "alwa_20240101_135800_F.mp4", video.left(2048) }, // cut off inside its header
    };
    for (const auto &file : files)
        testsupport::touchFile(card.path(), QLatin1String(file.name), file.content);
    QFile::copy(good.fileName(), card.filePath(QStringLiteral("alwa_20240101_140100_F.mp4")));
    start(card.path());
    QSignalSpy failed(playback, &TRVPlaybackController::loadFailed);
    QSignalSpy states(playback, &TRVPlaybackController::loadStateChanged);

    // Repeated because the outcome depends on timing inside libVLC. Three rounds of three files
    // give the nine failures counted below.
    for (int round = 0; round < 3; ++round) {
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(QStringLiteral("round %1, row %2").arg(round).arg(row).toStdString());
            const qsizetype before = failed.size();
            doubleClickRow(row);
            // Compares the number of signals instead of using wait(), so a failure that is
            // reported during the double click itself is counted as well.
            ASSERT_TRUE(testsupport::waitUntil([&] { return failed.size() > before; }, 15000));
            EXPECT_EQ(failed.last().at(0).toString(), card.filePath(QLatin1String(files[row].name)));
            EXPECT_EQ(playback->loadState(), TRVPlaybackController::LoadState::Idle);
            // The row must not have moved: a failed load mistaken for a recording that has ended
            // would step on to the next row.
            EXPECT_EQ(playback->mediaIndex(), row);
            closeAlerts();
        }
    }
    // as_const keeps the range-for from detaching the spy's list. No Started may turn up anywhere
    // in the recorded states, not even briefly before a failure.
    for (const QList<QVariant> &state : std::as_const(states))
        EXPECT_NE(
            state.at(0).value<TRVPlaybackController::LoadState>(), TRVPlaybackController::LoadState::Started);
    // Without a recorded state the loop above would pass without having checked anything.
    EXPECT_FALSE(states.isEmpty());
    EXPECT_EQ(failed.size(), 9);

    doubleClickRow(3);
    ASSERT_TRUE(waitPlaying());
    EXPECT_EQ(playback->loadState(), TRVPlaybackController::LoadState::Started);
}

TEST_F(PlaybackControllerTest, TheTelemetryFollowsThePlayPosition)
{
    start(g_clips->telemetry);
    QSignalSpy handedOver(playback, &TRVPlaybackController::loadHandedOver);
    doubleClickRow(0);
    // loadHandedOver arrives before playback is confirmed, and the telemetry has to be available
    // by then. That is why the data is checked before waitPlaying().
    ASSERT_TRUE(handedOver.wait(10000));
    ASSERT_NE(playback->blackBoxData(), nullptr);
    EXPECT_EQ(playback->blackBoxData()->count(), 4u);
    ASSERT_TRUE(ui->graphView->values());
    // The graph receives the same four samples that were injected into the clip.
    EXPECT_EQ(ui->graphView->values()->size(), 4u);
    ASSERT_TRUE(waitPlaying());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return ui->speedField->text().endsWith(QStringLiteral("Km/h")); }));
    EXPECT_FALSE(ui->latitudeField->text().isEmpty());
    // Only a position above 0 shows that the graph moves along with playback and has not merely
    // been filled once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return ui->graphView->timePosition() > 0.0; }));
}

TEST_F(PlaybackControllerTest, KeysDriveThePlayerButLeaveTextFieldsTheirs)
{
    start(g_clips->longOne);
    CustomWindow *window = m_delegate->window();
    // Key handling depends on focus, so the window has to be active before the list can receive
    // it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The list is the demanding case: a table normally uses the arrow keys itself, but here they
    // have to reach the player.
    ui->mediaListTableView->setFocus();
    ASSERT_TRUE(playback->playAtIndex(0));
    ASSERT_TRUE(waitPlaying());

    QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(focus, Qt::Key_Up);
    // One step from the starting volume of 70; the two steps down that follow lead to 60, the
    // value the text field check relies on later.
    EXPECT_EQ(playback->volume(), 80u);
    QTest::keyClick(focus, Qt::Key_Down);
    QTest::keyClick(focus, Qt::Key_Down);
    EXPECT_EQ(playback->volume(), 60u);
    QTest::keyClick(focus, Qt::Key_BracketRight);
    EXPECT_DOUBLE_EQ(info->speed(), 2.0);
    QTest::keyClick(focus, Qt::Key_BracketLeft);
    EXPECT_DOUBLE_EQ(info->speed(), 1.0);
    QTest::keyClick(focus, Qt::Key_F);
    EXPECT_TRUE(window->isFullScreen());
    QTest::keyClick(focus, Qt::Key_F);
    EXPECT_FALSE(window->isFullScreen());
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_TRUE(playback->moving());
    // Waits for the jump to settle before the next key, so that the pause does not fall into a
    // seek.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !playback->moving() && player->time() >= 9000; }));
    QTest::keyClick(focus, Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->state() == State::Paused; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !info->isPlaying(); }));
    // A single frame step may hardly change the time, so the count of presented frames is
    // compared. It has to rise while the player stays paused.
    const qint64 shown = player->frameBuffer()->presentedFrames();
    QTest::keyClick(focus, Qt::Key_Period);
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return player->frameBuffer()->presentedFrames() > shown; }, 5000));
    EXPECT_EQ(player->state(), State::Paused);

    // A text field keeps Space and the arrows.
    auto *field = new QLineEdit(ui->headBox);
    field->show();
    field->setFocus();
    // Focus can arrive with a delay. Keys sent too early would not test the field, so the focus is
    // awaited.
    ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Space);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Up);
    // Space was typed into the field and Left moved the cursor from 1 back to 0. The volume still
    // at 60 and the player still paused show that none of the three keys got through to the
    // controller.
    EXPECT_EQ(field->text(), QStringLiteral(" "));
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(playback->volume(), 60u);
    EXPECT_EQ(player->state(), State::Paused);
    // Removed by hand, because it would otherwise stay in the head box for the rest of the test.
    delete field;

    ui->mediaListTableView->setFocus();
    // The counterpart to the text field: with the list focused, the same key starts playback
    // again.
    QTest::keyClick(ui->mediaListTableView, Qt::Key_Space);
    ASSERT_TRUE(testsupport::waitUntil([&] { return player->isPlaying(); }));
}

TEST_F(PlaybackControllerTest, PageKeysStepThroughTheList)
{
    start(g_clips->run);
    CustomWindow *window = m_delegate->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ui->mediaListTableView->setFocus();
    QTest::keyClick(ui->mediaListTableView, Qt::Key_PageDown); // nothing loaded yet: the first row
    EXPECT_EQ(playback->mediaIndex(), 0);
    // Each load has to be complete before the next key, because a step that comes during a load is
    // refused.
    ASSERT_TRUE(waitPlaying());
    QTest::keyClick(ui->mediaListTableView, Qt::Key_PageDown);
    EXPECT_EQ(playback->mediaIndex(), 1);
    ASSERT_TRUE(waitPlaying());
    QTest::keyClick(ui->mediaListTableView, Qt::Key_PageUp);
    EXPECT_EQ(playback->mediaIndex(), 0);
    ASSERT_TRUE(waitPlaying());
}

} // namespace

// One size step of a window on a 1920x1080 screen whose free area starts below a 30-point bar.
TEST(PlaybackSizeStep, GrowsUpwardsShrinksToTheMinimumAndSwitchesFullScreen)
{
    using Step = TRVPlaybackBinder::SizeStep;
    // sizeStep() is static and gets the screen as arguments, so this test needs neither a window
    // nor a real screen of this size.
    const QRect screen(0, 0, 1920, 1080);
    const QRect available(0, 30, 1920, 1050);
    // In the first row the bottom edge is 300 + 640 = 940, so a height of 768 puts the top at 172.
    // In the second, 740 - 768 = -28 is raised to 30. In the third, 896 + 128 = 1024 exceeds 1080
    // - 100 = 980. When shrinking, 896 x 572 is below the minimum, so 1020 x 640 is used with the
    // top at 1000 - 640 = 360.
    const struct
    {
        QRect frame;
        bool fullScreen;
        // Positive grows and negative shrinks. 0 changes nothing in a normal window but still
        // leaves full screen.
        qint64 step;
        Step::Action action;
        QRect result;
    } cases[] = {
        // Lower left corner kept: 204 x 128 points more, upwards.
        { QRect(100, 300, 1020, 640), false, 1, Step::Resize, QRect(100, 172, 1224, 768) },
        // Never above the free area's top.
        { QRect(100, 100, 1020, 640), false, 1, Step::Resize, QRect(100, 30, 1224, 768) },
        // Too tall for the screen less 100 points: full screen instead.
        { QRect(0, 200, 1632, 896), false, 1, Step::EnterFullScreen, QRect() },
        { QRect(0, 0, 1920, 1080), true, 1, Step::None, QRect() },
        { QRect(0, 0, 1920, 1080), true, -1, Step::LeaveFullScreen, QRect() },
        { QRect(0, 0, 1920, 1080), true, 0, Step::LeaveFullScreen, QRect() },
        // Smaller than the smallest window: the smallest, lower left corner kept.
        { QRect(100, 300, 1100, 700), false, -1, Step::Resize, QRect(100, 360, 1020, 640) },
        { QRect(100, 300, 1020, 640), false, 0, Step::None, QRect() },
    };
    for (const auto &c : cases) {
        // The cases share the same checks, so the trace names the frame and the step of the one
        // that failed.
        SCOPED_TRACE(::testing::Message() << c.frame.x() << "," << c.frame.y() << " " << c.frame.width()
                                          << "x" << c.frame.height() << " step " << c.step);
        const Step step = TRVPlaybackBinder::sizeStep(c.frame, c.fullScreen, screen, available, c.step);
        EXPECT_EQ(step.action, c.action);
        // The frame has a meaning only for Resize; the other actions carry an empty rectangle in
        // the table and it is not compared.
        if (c.action == Step::Resize) {
            EXPECT_EQ(step.frame, c.result);
        }
    }
}
