// The transport bar on its own: what its slots show and what the user's moves ask for.
#include "TRVImpactTicks.h"
#include "TRVTransportBar.h"
#include "TransportControls.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testsupport::transportOf;

TEST(TransportBar, ShowsTheStateItIsGiven)
{
    // No slot is read back from the bar itself: the test sets a state on it and then looks at the
    // child controls, so the link from setter to widget is covered too.
    TRVTransportBar bar;
    const testsupport::TransportControls controls = transportOf(&bar);
    // The icon names what a click would do next, not the current state: a playing bar shows pause.
    bar.setPlaying(true);
    EXPECT_EQ(controls.playButton->imageName(), QStringLiteral("icon_pause_n"));
    bar.setPlaying(false);
    EXPECT_EQ(controls.playButton->imageName(), QStringLiteral("icon_play_n"));
    bar.setSpeed(2.0);
    EXPECT_EQ(controls.speedTextButton->text(), QStringLiteral("2.0x"));
    // Both times are in milliseconds: 65000 is 65 s, shown as 01:05. The remaining time is
    // negative, and -5400 must read -00:05, not be floored to -00:06.
    bar.setTimes(65000, -5400);
    EXPECT_EQ(controls.elapsedTimeLabel->text(), QStringLiteral("01:05"));
    EXPECT_EQ(controls.remainingTimeLabel->text(), QStringLiteral("-00:05"));
    EXPECT_FALSE(controls.swapButton->isEnabled());
    bar.setSwapEnabled(true);
    EXPECT_TRUE(controls.swapButton->isEnabled());
}

// The state set from outside comes back as no request; the user's moves do.
TEST(TransportBar, AsksOnlyForWhatTheUserDoes)
{
    TRVTransportBar bar;
    bar.resize(600, 72);
    const testsupport::TransportControls controls = transportOf(&bar);
    // The spies are connected before the setters run, so an echo from either setter would be
    // counted.
    QSignalSpy moved(&bar, &TRVTransportBar::positionMoved);
    QSignalSpy volume(&bar, &TRVTransportBar::volumeMoved);
    bar.setPositionValue(400);
    bar.setVolume(120);
    EXPECT_EQ(controls.videoPositionSlider->value(), 400);
    EXPECT_EQ(controls.volumeSlider->value(), 120);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(volume.count(), 0);

    // End sends the slider to its maximum, so the value reported must equal kPositionSteps.
    controls.videoPositionSlider->setFocus();
    QTest::keyClick(controls.videoPositionSlider, Qt::Key_End);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), TRVTransportBar::kPositionSteps);
    EXPECT_FALSE(moved.at(0).at(1).toBool());

    QSignalSpy play(&bar, &TRVTransportBar::playClicked);
    QTest::mouseClick(controls.playButton, Qt::LeftButton);
    EXPECT_EQ(play.count(), 1);
}

TEST(TransportBar, DrawsImpactsAndAClipsMarksOnTheSlider)
{
    TRVTransportBar bar;
    TRVImpactTicks *ticks = bar.impactTicks();
    EXPECT_TRUE(ticks->isHidden());
    bar.setClipMarks(0.25, 0.75);
    EXPECT_FALSE(ticks->isHidden());
    EXPECT_EQ(ticks->clipStart(), 0.25);
    EXPECT_EQ(ticks->clipEnd(), 0.75);
    // Only the order of the two ticks is compared, which leaves the exact pixels free.
    EXPECT_LT(ticks->tickX(0.25), ticks->tickX(0.75));
    // A negative pair clears the clip marks, and with no impacts set the ticks hide again.
    bar.setClipMarks(-1, -1);
    EXPECT_TRUE(ticks->isHidden());
    bar.setImpactMarks({ 0.5 });
    EXPECT_FALSE(ticks->isHidden());
    EXPECT_EQ(ticks->positions(), QVector<double> { 0.5 });
}

} // namespace
