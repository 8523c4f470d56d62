#include "TRVPictureClock.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1000.0 / 30.0;
constexpr qint64 kSlotUs = 33333;

} // namespace

// Pictures counted by the clock's frame slots from a picture whose time is known; repeats, the
// pictures still on their way after a seek and the steps that show nothing do not count.
TEST(PictureClockTest, CountsPicturesBySlotsFromTheLastKnownOne)
{
    TRVPictureClock clock;
    EXPECT_LT(clock.shownTime(), 0);
    clock.setFrameDuration(kFrame);
    clock.startAt(0);
    clock.setRunning(true);
    quint64 content = 1;
    qint64 now = 1000000;
    clock.shown(now, content++);
    EXPECT_DOUBLE_EQ(clock.shownTime(), 0.0);
    // Ten slots on, shown a little late: frame 10. A repeat of it changes nothing.
    now += 10 * kSlotUs + 9000;
    clock.shown(now, content);
    EXPECT_NEAR(clock.shownTime(), 10 * kFrame, 0.01);
    clock.shown(now + 40000, content);
    EXPECT_NEAR(clock.shownTime(), 10 * kFrame, 0.01);

    // Paused; a repeat, then a seek at rest and its picture, then a step that shows a picture.
    clock.setRunning(false);
    clock.shown(now + 80000, content);
    EXPECT_NEAR(clock.shownTime(), 10 * kFrame, 0.01);
    clock.seekAtRest(5000);
    EXPECT_NEAR(clock.shownTime(), 150 * kFrame, 0.01);
    clock.shown(now + 200000, ++content);
    clock.stepAtRest();
    EXPECT_NEAR(clock.shownTime(), 150 * kFrame, 0.01); // counted once its picture comes
    clock.shown(now + 300000, ++content);
    EXPECT_NEAR(clock.shownTime(), 151 * kFrame, 0.01);

    // Resumed: the next picture is the one after; at 2x the slots are half as long.
    clock.resume();
    clock.setRate(2.0);
    clock.setRunning(true);
    now += 1000000;
    clock.shown(now, ++content);
    EXPECT_NEAR(clock.shownTime(), 152 * kFrame, 0.01);
    clock.shown(now + 6 * kSlotUs / 2, ++content);
    EXPECT_NEAR(clock.shownTime(), 158 * kFrame, 0.01);

    // A seek while running: the pictures still coming at the usual pace are not its first.
    now += 6 * kSlotUs / 2;
    clock.seekWhileRunning(2000, now);
    clock.shown(now + kSlotUs / 2, ++content);
    EXPECT_NEAR(clock.shownTime(), 159 * kFrame, 0.01);
    clock.shown(now + kSlotUs / 2 + 150000, ++content);
    EXPECT_NEAR(clock.shownTime(), 60 * kFrame, 0.01);

    // A seek whose first picture cannot be told: not known until the next start or seek.
    now += 200000;
    clock.shown(now, ++content);
    clock.seekWhileRunning(4000, now);
    for (int i = 1; i <= 30; ++i)
        clock.shown(now + i * kSlotUs, ++content);
    EXPECT_LT(clock.shownTime(), 0);
}

// The pictures libVLC had ready when it paused come after its pause notice: each is the next frame,
// a few at most; a seek or a step at rest ends them.
TEST(PictureClockTest, CountsThePicturesShownAfterAPause)
{
    TRVPictureClock clock;
    clock.setFrameDuration(kFrame);
    clock.startAt(0);
    clock.setRunning(true);
    quint64 content = 1;
    const qint64 now = 1000000;
    for (int k = 0; k <= 10; ++k)
        clock.shown(now + k * kSlotUs, content++);
    clock.setRunning(false);
    clock.shown(now + 10 * kSlotUs + 5000, content++);
    EXPECT_NEAR(clock.shownTime(), 11 * kFrame, 0.01);
    // Late under load: still the next, not counted by the time gone.
    clock.shown(now + 20 * kSlotUs, content++);
    EXPECT_NEAR(clock.shownTime(), 12 * kFrame, 0.01);
    for (int i = 0; i < 5; ++i)
        clock.shown(now + (21 + i) * kSlotUs, content++);
    EXPECT_NEAR(clock.shownTime(), (10 + TRVPictureClock::kPauseTailPictures) * kFrame, 0.01);

    // After a seek at rest, its picture and then nothing more is counted.
    clock.setRunning(true);
    clock.setRunning(false);
    clock.seekAtRest(3000);
    clock.shown(now + 40 * kSlotUs, content++);
    clock.shown(now + 41 * kSlotUs, content++);
    EXPECT_NEAR(clock.shownTime(), 90 * kFrame, 0.01);

    // A pause while a start is still to show its first picture: its time is not known yet.
    clock.startAt(1000);
    clock.setRunning(true);
    clock.setRunning(false);
    clock.shown(now + 50 * kSlotUs, content++);
    EXPECT_NEAR(clock.shownTime(), 90 * kFrame, 0.01);
}
