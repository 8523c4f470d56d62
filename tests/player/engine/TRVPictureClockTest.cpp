#include "TRVPictureClock.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1000.0 / 30.0;
constexpr qint64 kSlotUs = 33333;

} // namespace

// Pictures counted from a picture whose time is known: one frame each for the first few, then by
// the frame slots timed from the earliest of them; repeats, the pictures still on their way after a
// seek and the steps that show nothing do not count.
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
    for (int i = 1; i <= TRVPictureClock::kCalibrationPictures; ++i)
        clock.shown(now + i * kSlotUs + (i == 2 ? 12000 : 2000), content++);
    EXPECT_NEAR(clock.shownTime(), TRVPictureClock::kCalibrationPictures * kFrame, 0.01);
    // Ten slots on, shown late by most of a frame: frame 14. A repeat of it changes nothing.
    now += 14 * kSlotUs + 2000 + 22000;
    clock.shown(now, content);
    EXPECT_NEAR(clock.shownTime(), 14 * kFrame, 0.01);
    clock.shown(now + 40000, content);
    EXPECT_NEAR(clock.shownTime(), 14 * kFrame, 0.01);

    // Paused; a repeat, then a seek at rest and its picture, then a step that shows a picture.
    clock.setRunning(false);
    clock.seekAtRest(5000);
    clock.shown(now + 80000, content);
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
    for (int i = 1; i <= TRVPictureClock::kCalibrationPictures; ++i)
        clock.shown(now + i * kSlotUs / 2, ++content);
    clock.shown(now + 10 * kSlotUs / 2, ++content);
    EXPECT_NEAR(clock.shownTime(), 162 * kFrame, 0.01);
    // One late by more than a frame counts a frame on; the next, in time, in the same slot again.
    clock.shown(now + 11 * kSlotUs / 2 + 20000, ++content);
    EXPECT_NEAR(clock.shownTime(), 164 * kFrame, 0.01);
    clock.shown(now + 12 * kSlotUs / 2 + 500, ++content);
    EXPECT_NEAR(clock.shownTime(), 164 * kFrame, 0.01);
    clock.shown(now + 13 * kSlotUs / 2 + 500, ++content);
    EXPECT_NEAR(clock.shownTime(), 165 * kFrame, 0.01);

    // A seek while running: the pictures still coming at the usual pace are not its first.
    now += 13 * kSlotUs / 2;
    clock.seekWhileRunning(2000, now);
    clock.shown(now + kSlotUs / 2, ++content);
    EXPECT_NEAR(clock.shownTime(), 166 * kFrame, 0.01);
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

// The first picture of a start is shown as soon as it is decoded, at any time before its slot:
// the slots are timed from the pictures after it, and a late one among those does not move them.
TEST(PictureClockTest, TimesTheSlotsFromThePicturesAfterTheFirst)
{
    for (const qint64 firstEarlyUs : { 0, 10000, 20000, 30000 }) {
        TRVPictureClock clock;
        clock.setFrameDuration(kFrame);
        clock.startAt(0);
        clock.setRunning(true);
        quint64 content = 1;
        const qint64 due0 = 1000000;
        clock.shown(due0 - firstEarlyUs, content++);
        // Frame k due at due0 + k slots, most shown a few ms late, some late by two thirds of a frame.
        for (int k = 1; k <= 90; ++k) {
            const qint64 late = k % 7 == 3 ? 22000 : 1500;
            clock.shown(due0 + k * kSlotUs + late, content++);
            ASSERT_NEAR(clock.shownTime(), k * kFrame, 0.01) << "first early by " << firstEarlyUs << " us";
        }
    }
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
