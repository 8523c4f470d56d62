// The playback controller's decisions on a player without libVLC: what it loads, when it steps on,
// how it gives up a load, where jumps land and what the speed does; and when the inset (the other
// camera's recording in a second player) follows the main one.
#include "FakeMediaPlayer.h"
#include "IsolatedSettings.h"
#include "TRVInsetPlayback.h"
#include "TRVMedia.h"
#include "TRVMediaList.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::FakeMediaPlayer;
using State = TRVMediaPlayer::State;
using PlayState = TRVPlayInfo::PlayState;

// googletest builds a new fixture for each TEST_F, so state carries over between the rows of a
// table but not between tests. Tests that loop over a table therefore refill the list and put a
// new controller in place for each row.
class PlaybackLogicTest : public ::testing::Test
{
protected:
    // Front recordings a minute apart (no twins among them).
    void fill(int count)
    {
        // Emptied first, because tables call this once per row and the row numbers have to start
        // at 0 again.
        list.clear();
        // The index becomes the two-digit minute and the seconds stay 00: i = 1 gives
        // alwa_20240101_100100_F.mp4. More than 60 recordings would run past minute 59.
        for (int i = 0; i < count; ++i)
            list.addMedia(TRVMedia::mediaWithPath(QStringLiteral("/card/DCIM/alwa_20240101_10%1%2_F.mp4")
                                                      .arg(i, 2, 10, QLatin1Char('0'))
                                                      .arg(0, 2, 10, QLatin1Char('0'))));
    }

    QString pathOf(int row) const { return list.mediaAtIndex(row)->path(); }

    // Loaded, handed over and started: the player's clock has moved.
    void startRow(qint64 row)
    {
        // The ASSERT macros return from the function they stand in, so this helper has to be void.
        // A failure here ends the helper, not the test that called it.
        ASSERT_TRUE(controller->playAtIndex(row));
        // The load goes on in the event loop, which qWaitFor keeps running while it polls. The
        // clock is moved once Starting is reached, and Started is waited for after that.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return controller->loadState() == TRVPlaybackController::LoadState::Starting; }));
        player.advance(200);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return controller->loadState() == TRVPlaybackController::LoadState::Started; }));
        // The play state is kept apart from the load state and may follow later, so it gets a wait
        // of its own. Callers can then rely on both.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->playInfo()->isPlaying(); }));
    }

    // The controller is given the addresses of the list and the player. Members are destroyed in
    // reverse order, so it has to be declared after them to go first.
    TRVMediaList list;
    FakeMediaPlayer player;
    std::unique_ptr<TRVPlaybackController> controller
        = std::make_unique<TRVPlaybackController>(&player, &list);
};

TEST_F(PlaybackLogicTest, PlayAtIndexClampsTheRowAndRefusesAnEmptyList)
{
    struct Row
    {
        int count;
        qint64 asked;
        qint64 loaded; // -1: nothing loaded
    };
    // With three recordings, -5 is pulled up to row 0 and 99 down to row 2. With an empty list
    // there is no row to clamp to, so the call returns false.
    const Row rows[] = { { 3, -5, 0 }, { 3, 1, 1 }, { 3, 99, 2 }, { 0, 0, -1 } };
    for (const Row &row : rows) {
        fill(row.count);
        controller = std::make_unique<TRVPlaybackController>(&player, &list);
        const bool loaded = controller->playAtIndex(row.asked);
        EXPECT_EQ(loaded, row.loaded >= 0) << row.asked;
        if (row.loaded >= 0) {
            EXPECT_EQ(controller->mediaIndex(), row.loaded) << row.asked;
            EXPECT_EQ(player.mediaPath(), pathOf(int(row.loaded)));
            EXPECT_TRUE(controller->waitingForPlayStart());
            // A second load is refused until the first has started or is given up.
            EXPECT_FALSE(controller->playAtIndex(0));
        }
        // The next round builds its controller before the assignment destroys this one, so for a
        // moment both hold the same player. Stopping here ends this load before that happens.
        controller->stopPlay();
    }
}

TEST_F(PlaybackLogicTest, AtTheEndTheNextRowPlaysAndAfterTheLastNothing)
{
    fill(2);
    startRow(0);
    // Created after startRow, so the row change of the first load is not among the recorded ones.
    QSignalSpy rows(controller.get(), &TRVPlaybackController::currentRowChanged);
    // The clock already stands at 200 ms, so another 60000 carries it past the end of the 60 s
    // recording.
    player.advance(60000);
    // QSignalSpy::wait counts only what is emitted after it is called. The step to the next row
    // thus has to come from the event loop, not from within advance().
    ASSERT_TRUE(rows.wait(5000));
    EXPECT_EQ(rows.takeFirst().at(0).toLongLong(), 1);
    EXPECT_EQ(player.mediaPath(), pathOf(1));

    // The controller has loaded row 1 by itself, so startRow, which would ask for a load again,
    // can't be used. The same waits and the 200 ms are gone through by hand.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller->loadState() == TRVPlaybackController::LoadState::Starting; }));
    player.advance(200);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller->loadState() == TRVPlaybackController::LoadState::Started; }));
    player.advance(60000);
    // The controller prepares a next step even on the last row. Waiting for this first makes sure
    // that the silence checked below follows a noticed end and not a missed one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->preparingPlayNext(); }, 5000));
    // The step after the last row would come a second later; it finds no row.
    EXPECT_FALSE(rows.wait(2500));
    EXPECT_EQ(controller->mediaIndex(), 1);
    EXPECT_EQ(player.mediaPath(), pathOf(1));
}

TEST_F(PlaybackLogicTest, AFailedLoadIsToldAndFreesThePlayerForTheNext)
{
    struct Row
    {
        const char *what;
        // Sets up the failure for one path on the player it is given. It runs before the load, so
        // the fake already knows how to answer.
        std::function<void(FakeMediaPlayer &, const QString &)> spoil;
    };
    const Row rows[] = {
        { "the player takes nothing", [](FakeMediaPlayer &p, const QString &path) { p.refuseLoad(path); } },
        { "it fails once told to play", [](FakeMediaPlayer &p, const QString &path) { p.failOnPlay(path); } },
    };
    for (const Row &row : rows) {
        // A player of its own for each row, as both rows spoil the same path and the failure set
        // up by one must not reach the other.
        FakeMediaPlayer fresh;
        fill(2);
        row.spoil(fresh, pathOf(0));
        controller = std::make_unique<TRVPlaybackController>(&fresh, &list);
        // The spy has to exist before playAtIndex, so that a failure told within the call is
        // counted too.
        QSignalSpy failed(controller.get(), &TRVPlaybackController::loadFailed);
        controller->playAtIndex(0);
        // Polling the count works whether the signal came during playAtIndex or later, which
        // wait() on the spy would not. It also asks for exactly one report.
        ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; })) << row.what;
        EXPECT_EQ(failed.at(0).at(0).toString(), pathOf(0)) << row.what;
        EXPECT_FALSE(controller->waitingForPlayStart()) << row.what;
        EXPECT_FALSE(fresh.hasMedia()) << row.what;
        EXPECT_EQ(controller->playInfo()->playState(), PlayState::Stopped) << row.what;
        // The next load is not refused.
        EXPECT_TRUE(controller->playAtIndex(1)) << row.what;
        // The controller is a member and would outlive the player declared in this loop, whose
        // address it holds. It is destroyed here, before that player goes out of scope.
        controller.reset();
    }
}

TEST_F(PlaybackLogicTest, JumpsLandTenSecondsOnOrAtTheEnds)
{
    struct Row
    {
        qint64 at; // ms into a 60 s recording
        bool forward;
        qint64 lands;
    };
    // A jump is 10000 ms, held within the recording: 52000 + 10000 would be 62000 and becomes
    // 60000, and 6000 - 10000 would be -4000 and becomes 0.
    const Row rows[] = {
        { 20000, true, 30000 }, { 52000, true, 60000 }, // 8 s left: to the end
        { 30000, false, 20000 }, { 6000, false, 0 }, // 6 s in: to the start
    };
    for (const Row &row : rows) {
        fill(1);
        controller = std::make_unique<TRVPlaybackController>(&player, &list);
        startRow(0);
        player.setTime(row.at);
        player.pause();
        // Waits until the controller has heard of the pause, which was given to the player
        // directly and not through the controller.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->playInfo()->isPlaying(); }));
        row.forward ? controller->jumpForward() : controller->jumpBackward();
        // Checked before the event loop runs again, so the jump has to set the player within the
        // call. The same check after moving() has ended shows that settling does not shift the
        // position.
        EXPECT_EQ(player.time(), row.lands) << row.at << (row.forward ? " forward" : " back");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->moving(); }));
        EXPECT_EQ(player.time(), row.lands) << row.at << (row.forward ? " forward" : " back");
        // The play state tells the same moment, and the remaining time with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->playInfo()->time() == row.lands; }))
            << controller->playInfo()->time();
        // The remaining time is counted as a negative number: at 30000 of 60000 it is -30000, and
        // at the end it is 0.
        EXPECT_EQ(controller->playInfo()->remainingTime(), row.lands - 60000);
        controller->stopPlay();
    }
}

TEST_F(PlaybackLogicTest, ASecondJumpWhileTheFirstSettlesIsIgnored)
{
    fill(1);
    startRow(0);
    player.setTime(20000);
    controller->jumpForward();
    // No events are handled between the two calls, so the first jump cannot have settled yet. Were
    // this one taken as well, the player would stand at 40000.
    controller->jumpForward();
    EXPECT_EQ(player.time(), 30000);
}

// A seek has settled (jumps are taken again) once the player says it has landed, and a step back
// is set once more after its first landing; a player that never says so is waited for only so long.
TEST_F(PlaybackLogicTest, ASeekSettlesWhenThePlayerSaysItHasLanded)
{
    struct Row
    {
        const char *what;
        qint64 at; // ms into a 60 s recording, at rest
        void (*seek)(TRVPlaybackController &);
        // Whether the position is set a second time after the seek call has returned.
        bool setAgain;
    };
    // The slider row is a step back too: 250 of 1000 steps in a 60 s recording is 15000, which
    // lies before 30000.
    const Row rows[] = {
        { "jump forward", 20000, [](TRVPlaybackController &c) { c.jumpForward(); }, false },
        { "jump back", 30000, [](TRVPlaybackController &c) { c.jumpBackward(); }, true },
        { "jump back to the start", 6000, [](TRVPlaybackController &c) { c.jumpBackward(); }, true },
        { "slider back", 30000, [](TRVPlaybackController &c) { c.positionSliderChanged(250, false); }, true },
    };
    for (const bool lands : { true, false }) {
        for (const Row &row : rows) {
            const std::string what = std::string(row.what) + (lands ? ", landing" : ", never landing");
            fill(1);
            // The round without landings leaves the hold on. It is lifted here so that the start
            // and the placing seek of the next row land normally.
            player.holdSeekLandings(false);
            controller = std::make_unique<TRVPlaybackController>(&player, &list);
            startRow(0);
            player.setTime(row.at);
            player.pause();
            // The pause notice comes after that seek's landing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->playInfo()->isPlaying(); })) << what;
            player.holdSeekLandings(!lands);
            // Created after the placing seek, so it records just the positions set by the seek
            // under test and its repeat.
            QSignalSpy sets(&player, &TRVMediaPlayer::positionSet);
            QElapsedTimer clock;
            clock.start();
            row.seek(*controller);
            // Read straight after the call, so it holds what the call itself set, plus one where a
            // repeat is due. With one set in the call, a jump forward is settled at 1 and a jump
            // back at 2.
            const int settledSets = int(sets.count()) + (row.setAgain ? 1 : 0);
            // Both must hold together: the expected number of sets and no seek in progress. The
            // limit is 10 s instead of the usual 5, as the rows that never land have to sit out
            // the controller's own timeout.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return sets.count() == settledSets && !controller->moving(); }, 10000))
                << what;
            const qint64 took = clock.elapsed();
            // Qt's coarse timers may fire up to 5 % early.
            if (lands) {
                EXPECT_LT(took, TRVPlaybackController::kSeekLandingTimeoutMs) << what;
            } else {
                // Settling sooner would mean that the controller did not wait for the landing.
                // Nine tenths leaves room for the early timers.
                EXPECT_GE(took, TRVPlaybackController::kSeekLandingTimeoutMs * 9 / 10) << what;
            }
            if (row.setAgain) {
                // The repeat has to go to the very same position, so the last two recorded values
                // are compared exactly. This needs at least two sets, the one from the call and
                // the one after it.
                EXPECT_EQ(sets.last().at(0).toFloat(), sets.at(sets.count() - 2).at(0).toFloat()) << what;
            }
            controller->stopPlay();
        }
    }
}

TEST_F(PlaybackLogicTest, SpeedIsOneOrTwoAndEveryLoadReturnsToOne)
{
    fill(2);
    startRow(0);
    struct Step
    {
        void (TRVPlaybackController::*action)();
        double speed;
    };
    // Each action is tried twice in a row to show that the speed stays at 2 and at 1. The last
    // step leaves it at 2, so the next load has something to reset.
    const Step steps[] = {
        { &TRVPlaybackController::increaseSpeed, 2.0 },
        { &TRVPlaybackController::increaseSpeed, 2.0 },
        { &TRVPlaybackController::decreaseSpeed, 1.0 },
        { &TRVPlaybackController::decreaseSpeed, 1.0 },
        { &TRVPlaybackController::increaseSpeed, 2.0 },
    };
    for (const Step &step : steps) {
        (controller.get()->*step.action)();
        EXPECT_EQ(controller->playInfo()->speed(), step.speed);
        EXPECT_EQ(player.rate(), float(step.speed));
    }
    // Running past the end makes the controller load row 1 itself, so the reset is shown for its
    // own step to the next recording and not for a load asked for by the test.
    player.advance(60000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller->mediaIndex() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller->loadState() == TRVPlaybackController::LoadState::Starting; }));
    // Read while the load is still Starting, before the clock of the new recording has been moved.
    EXPECT_EQ(controller->playInfo()->speed(), 1.0);
    EXPECT_EQ(player.rate(), 1.0f);
}

TEST_F(PlaybackLogicTest, PlayAtTheEndReplaysOrResumesWhereTheSliderIs)
{
    struct Row
    {
        int slider; // 0..kSliderSteps after the end
        bool reloads;
        qint64 resumesAt;
    };
    // A slider left at its last step means replay, which loads the recording again. At 500 of 1000
    // steps the loaded recording goes on from half of 60000, which is 30000.
    const Row rows[] = { { TRVPlaybackController::kSliderSteps, true, 0 }, { 500, false, 30000 } };
    for (const Row &row : rows) {
        fill(1);
        controller = std::make_unique<TRVPlaybackController>(&player, &list);
        startRow(0);
        player.advance(60000);
        // Both sides are waited for: the player has ended, and the play state knows it. The button
        // acts on what the controller knows, so a click before that could be taken as a pause.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return player.state() == State::Ended && !controller->playInfo()->isPlaying(); }));
        controller->positionSliderChanged(row.slider, true);
        // Counted after the slider has moved and before the click, so a higher number can only
        // come from the button.
        const int loadsBefore = int(player.loads().size());
        controller->clickPlayButton();
        EXPECT_EQ(int(player.loads().size()) > loadsBefore, row.reloads) << row.slider;
        if (!row.reloads) {
            EXPECT_EQ(player.time(), row.resumesAt);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return controller->playInfo()->playState() == PlayState::Playing; }));
        }
        controller->stopPlay();
    }
}

TEST_F(PlaybackLogicTest, ThePlayStateFollowsThePlayer)
{
    fill(1);
    // The play info is reached through the controller. The pointer can be kept for the whole test
    // because the controller is not replaced here.
    TRVPlayInfo *info = controller->playInfo();
    EXPECT_EQ(info->playState(), PlayState::Stopped);
    EXPECT_EQ(info->volume(), 70);
    startRow(0);
    EXPECT_EQ(info->playState(), PlayState::Playing);
    EXPECT_EQ(info->length(), 60000);
    controller->clickPlayButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return info->playState() == PlayState::Paused; }));
    // One step is 10, from 70 to 80, and it reaches the play info and the player within the call,
    // so no wait is needed.
    controller->volumeUp();
    EXPECT_EQ(info->volume(), 80);
    EXPECT_EQ(player.volume(), 80);
    controller->stopPlay();
    // Unlike the pause above, a stop shows at once, and it clears the time and the length along
    // with the state.
    EXPECT_EQ(info->playState(), PlayState::Stopped);
    EXPECT_EQ(info->time(), 0);
    EXPECT_EQ(info->length(), 0);
}

// A main and an inset player without libVLC, with the pair of one moment and a recording without
// a twin; both players shown and at 200 ms once started.
class InsetFollowTest : public ::testing::Test
{
public: // the table's rows reach in
    InsetFollowTest()
    {
        // Row 0 is the _F and row 1 the _R recording of the same moment, and row 2 has no
        // counterpart. The tests use these numbers directly, so the order matters.
        for (const char *name :
            { "alwa_20240101_100000_F.mp4", "alwa_20240101_100000_R.mp4", "alwa_20240101_110000_F.mp4" })
            list.addMedia(TRVMedia::mediaWithPath(QLatin1String("/card/DCIM/") + QLatin1String(name)));
    }

    QString pathOf(int row) const { return list.mediaAtIndex(row)->path(); }

    void startRow(qint64 row)
    {
        ASSERT_TRUE(controller.playAtIndex(row));
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.loadState() == LoadState::Starting; }));
        main.advance(200);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.loadState() == LoadState::Started; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.playInfo()->isPlaying(); }));
        // Without a twin there is no second clock to start. Waiting for it to play would be
        // pointless for row 2.
        if (!twin.hasMedia())
            return;
        // A broken twin is unloaded instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return twin.isPlaying() || !twin.hasMedia(); }));
        // The two fakes have separate clocks. Without this step the twin would stay 200 ms behind
        // and the tests would begin with a drift.
        twin.advance(200);
    }

    void startPair()
    {
        startRow(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inset.isShown() && twin.isPlaying(); }));
    }

    void pauseBoth()
    {
        // The button toggles, so the main player has to be running when this is called. The wait
        // covers the main side only; a test that needs the twin at rest waits for that itself.
        controller.clickPlayButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.playInfo()->isPlaying(); }));
    }

    using LoadState = TRVPlaybackController::LoadState;
    // Declared first, so it is set up before the controller and the inset are built and torn down
    // after them.
    testsupport::IsolatedSettings settings;
    TRVMediaList list;
    FakeMediaPlayer main;
    FakeMediaPlayer twin;
    // The inset holds the controller and the twin, and the controller holds the main player and
    // the list. This order destroys each holder before what it points to.
    TRVPlaybackController controller { &main, &list };
    TRVInsetPlayback inset { &controller, &twin };
};

TEST_F(InsetFollowTest, TheTwinIsLoadedMutedOnlyForARecordingThatHasOne)
{
    struct Row
    {
        int row;
        int twinRow; // -1: none
    };
    for (const Row &row : { Row { 0, 1 }, Row { 1, 0 }, Row { 2, -1 } }) {
        startRow(row.row);
        EXPECT_EQ(inset.twinIndex(), row.twinRow) << row.row;
        EXPECT_EQ(twin.mediaPath(), row.twinRow < 0 ? QString() : pathOf(row.twinRow)) << row.row;
        // Waited for, since the inset may appear after the twin has started. For row 2 the
        // condition is that it is not shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return inset.isShown() == (row.twinRow >= 0); })) << row.row;
        if (row.twinRow >= 0) {
            EXPECT_TRUE(twin.isMuted());
            EXPECT_EQ(twin.volume(), 0);
        }
        controller.stopPlay();
        // The twin is let go before the next row. Otherwise startRow could find the old recording
        // still loaded and take it for the new twin.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !twin.hasMedia(); })) << row.row;
    }
}

// What the main player is told, and what the inset does: at once where the same call tells both
// (pause, seeks, a step), by the next comparison otherwise.
TEST_F(InsetFollowTest, TheInsetFollowsTheMainPlayer)
{
    struct Row
    {
        const char *what;
        qint64 twinLength;
        bool paused; // both at rest before the act
        void (*act)(InsetFollowTest &);
        // Whether the inset has to have followed by the time the act returns, before any event is
        // handled.
        bool atOnce;
        bool (*followed)(const InsetFollowTest &);
    };
    // The figures start from 200 ms, where both players stand: a jump lands at 10200 and a frame
    // step of 40 ms at 240. Half of the main recording is 30000, and the 90 s twin has to go to
    // that same moment, not to its own half at 45000.
    const Row rows[] = {
        { "pause", 60000, false, [](InsetFollowTest &t) { t.controller.clickPlayButton(); }, true,
            [](const InsetFollowTest &t) { return t.twin.state() == State::Paused; } },
        { "play again", 60000, true, [](InsetFollowTest &t) { t.controller.clickPlayButton(); }, false,
            [](const InsetFollowTest &t) { return t.twin.state() == State::Playing; } },
        { "seek by time", 60000, false, [](InsetFollowTest &t) { t.main.setTime(30000); }, true,
            [](const InsetFollowTest &t) { return t.twin.time() == 30000; } },
        { "seek by the slider", 60000, true,
            [](InsetFollowTest &t) { t.controller.positionSliderChanged(250, false); }, true,
            [](const InsetFollowTest &t) { return t.twin.time() == 15000; } },
        { "seek into a longer twin", 90000, false,
            [](InsetFollowTest &t) { t.controller.seekToFraction(0.5); }, true,
            [](const InsetFollowTest &t) { return t.twin.time() == 30000; } },
        { "jump forward", 60000, true, [](InsetFollowTest &t) { t.controller.jumpForward(); }, true,
            [](const InsetFollowTest &t) { return t.twin.time() == 10200; } },
        { "frame step", 60000, true, [](InsetFollowTest &t) { t.controller.stepFrame(); }, true,
            [](const InsetFollowTest &t) { return t.main.time() == 240 && t.twin.time() == 240; } },
        { "double speed", 60000, false, [](InsetFollowTest &t) { t.controller.increaseSpeed(); }, false,
            [](const InsetFollowTest &t) { return t.twin.rate() == 2.0f; } },
        { "a drift at rest", 60000, true, [](InsetFollowTest &t) { t.twin.setTime(5000); }, false,
            [](const InsetFollowTest &t) { return t.twin.time() == t.main.time() && t.inset.isSettled(); } },
        { "a drift while running", 60000, false, [](InsetFollowTest &t) { t.twin.setTime(5000); }, false,
            [](const InsetFollowTest &t) {
                // While both run, the twin need not match exactly. It is put at 5000 with the main
                // one near 200, and has to come back to at most the two allowances ahead.
                return t.twin.time() <= t.main.time() + TRVInsetPlayback::kMaxExtrapolationMs
                    + TRVInsetPlayback::kMaxSeekLeadMs;
            } },
    };
    for (const Row &row : rows) {
        // Set before the pair is loaded, and for each row, because the twin player is shared and
        // the 90 s of one row would otherwise stay for the next.
        twin.setLengthOf(pathOf(1), row.twinLength);
        startPair();
        if (row.paused) {
            pauseBoth();
            ASSERT_TRUE(QTest::qWaitFor([&] { return twin.state() == State::Paused; })) << row.what;
        }
        row.act(*this);
        if (row.atOnce) {
            EXPECT_TRUE(row.followed(*this)) << row.what << ": inset at " << twin.time();
        }
        // For the rows that follow at once this repeats a check already made. For the others it is
        // the real one, with the event loop running until the inset has caught up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return row.followed(*this); }))
            << row.what << ": inset at " << twin.time() << ", main at " << main.time();
        controller.stopPlay();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !twin.hasMedia(); })) << row.what;
    }
}

// A shorter twin rests at its end while the main one plays on, and plays again once the main one
// is taken back before that end.
TEST_F(InsetFollowTest, AShorterTwinRestsAtItsEndUntilTheMainOneIsTakenBack)
{
    twin.setLengthOf(pathOf(1), 30000);
    startPair();
    // 40000 lies past the twin's end at 30000. The twin's own clock then has to move before it
    // reports Ended.
    main.setTime(40000);
    twin.advance(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return twin.state() == State::Ended; }));
    pauseBoth();
    // Taken while the main player is paused, so the count shows whether resuming it, or the seek
    // to 35000, starts the ended twin again.
    const int playsBefore = twin.playCalls();
    controller.clickPlayButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.playInfo()->isPlaying(); }));
    main.setTime(35000); // still past the twin's end
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.time() == 35000; }));
    EXPECT_EQ(twin.playCalls(), playsBefore);
    EXPECT_EQ(twin.state(), State::Ended);
    // 10000 lies before the twin's end at 30000, so now it has something to show and has to play
    // from the same moment.
    main.setTime(10000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return twin.state() == State::Playing && twin.time() == 10000; }))
        << twin.time();
}

// Swapped, the other camera plays at the same moment and the recording left becomes the inset.
TEST_F(InsetFollowTest, ASwapMakesTheRecordingLeftTheInset)
{
    startPair();
    main.setTime(20000);
    pauseBoth();
    controller.swapPlayer();
    // The test moves no clock here: the load has to reach Started by itself and come to rest, as
    // the recording left was paused.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return controller.loadState() == LoadState::Started && main.state() == State::Paused; }));
    EXPECT_EQ(main.mediaPath(), pathOf(1));
    EXPECT_EQ(main.time(), 20000);
    EXPECT_EQ(inset.twinIndex(), 0);
    EXPECT_EQ(twin.mediaPath(), pathOf(0));
    // The twin player now holds another recording, which still has to be taken to 20000 and
    // paused, so this is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return twin.time() == 20000 && twin.state() == State::Paused; }))
        << twin.time();
}

// Whatever goes wrong with the twin, the inset goes and the main one plays on; a main load that
// fails takes the twin with it.
TEST_F(InsetFollowTest, ABrokenTwinOrAFailedLoadTakesTheInsetAway)
{
    twin.failOnPlay(pathOf(1));
    startRow(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !twin.hasMedia(); }));
    EXPECT_FALSE(inset.isShown());
    EXPECT_TRUE(controller.playInfo()->isPlaying());
    // The fixture's controller is stopped before a second inset is put on the same twin player, so
    // that the first no longer has a recording to follow.
    controller.stopPlay();

    // Declared before the controller and the inset that use it, so it is destroyed after them.
    FakeMediaPlayer failing;
    failing.failOnPlay(pathOf(0));
    TRVPlaybackController other(&failing, &list);
    TRVInsetPlayback otherInset(&other, &twin);
    QSignalSpy failed(&other, &TRVPlaybackController::loadFailed);
    // True although the load will fail: the failure comes only when the player is told to play. By
    // then the twin is already loaded, as the next check shows, so there is something to take
    // away.
    ASSERT_TRUE(other.playAtIndex(0));
    EXPECT_EQ(twin.mediaPath(), pathOf(1));
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_FALSE(twin.hasMedia());
    EXPECT_EQ(otherInset.twinIndex(), -1);
}

} // namespace
