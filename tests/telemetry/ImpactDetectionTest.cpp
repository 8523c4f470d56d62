#include "ImpactDetection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A car at rest or cruising: gravity on z, a mount tilted by `tilt` radians about the y axis.
TRVGSensor level(float tilt = 0.0f)
{
    return { std::sin(tilt), 0.0f, std::cos(tilt) };
}

std::vector<TRVGSensor> steady(int count, float tilt = 0.0f)
{
    return std::vector<TRVGSensor>(std::size_t(count), level(tilt));
}

std::vector<qsizetype> indexesOf(const QVector<TRVImpact> &impacts)
{
    std::vector<qsizetype> out;
    for (const TRVImpact &impact : impacts)
        out.push_back(impact.index);
    return out;
}

} // namespace

TEST(ImpactDetection, ASpikeIsOneImpactFromItsFirstSample)
{
    std::vector<TRVGSensor> samples = steady(60);
    samples[30] = { -1.8f, 0.6f, 2.1f }; // the knock
    samples[31] = { 1.2f, -0.4f, -0.5f }; // its rebound, also past the threshold
    samples[32] = { 0.3f, 0.0f, 0.8f };
    const QVector<TRVImpact> impacts = findImpacts(samples);
    ASSERT_EQ(indexesOf(impacts), std::vector<qsizetype> { 30 });
    EXPECT_GT(impacts[0].strength, 2.0f);
    EXPECT_DOUBLE_EQ(impactPosition(30, 60), 0.5);
}

TEST(ImpactDetection, GravityATiltedMountAndASlowTiltAreNoImpacts)
{
    EXPECT_TRUE(findImpacts(steady(100)).isEmpty());
    EXPECT_TRUE(findImpacts(steady(100, 0.6f)).isEmpty()); // about 35 degrees off level

    // The mount turning by 90 degrees over 20 samples, then staying.
    std::vector<TRVGSensor> turning;
    for (int i = 0; i < 100; ++i)
        turning.push_back(level(float(M_PI / 2) * std::clamp(float(i - 20) / 20.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(findImpacts(turning).isEmpty());

    // Hard braking: 0.9 g held for eight samples.
    std::vector<TRVGSensor> braking = steady(40);
    for (int i = 10; i < 18; ++i)
        braking[std::size_t(i)] = { -0.9f, 0.0f, 1.0f };
    EXPECT_TRUE(findImpacts(braking).isEmpty());
}

TEST(ImpactDetection, RoadNoiseIsNoImpactButAKnockInItIs)
{
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.15f);
    std::vector<TRVGSensor> samples;
    for (int i = 0; i < 3600; ++i)
        samples.push_back({ noise(random), noise(random), 1.0f + noise(random) });
    EXPECT_TRUE(findImpacts(samples).isEmpty());

    samples[2000] = { 2.5f, 0.2f, 1.0f };
    samples[3000] = { 0.0f, -2.0f, 2.0f };
    EXPECT_EQ(indexesOf(findImpacts(samples)), (std::vector<qsizetype> { 2000, 3000 }));
}

TEST(ImpactDetection, EdgeCases)
{
    EXPECT_TRUE(findImpacts({}).isEmpty());

    // A knock in the very first sample: the baseline starts from the median of the first samples.
    std::vector<TRVGSensor> first = steady(10);
    first[0] = { 0.0f, 0.0f, 3.0f };
    EXPECT_EQ(indexesOf(findImpacts(first)), std::vector<qsizetype> { 0 });

    // Knocks with one quiet sample between are one impact; with three between they are two.
    std::vector<TRVGSensor> knocks = steady(30);
    knocks[10] = knocks[12] = knocks[20] = knocks[24] = { 2.0f, 0.0f, 1.0f };
    EXPECT_EQ(indexesOf(findImpacts(knocks)), (std::vector<qsizetype> { 10, 20, 24 }));

    // A sample that is not a number neither counts nor spoils the baseline.
    std::vector<TRVGSensor> broken = steady(20);
    broken[5] = { NAN, 0.0f, 1.0f };
    broken[15] = { 0.0f, 0.0f, 3.0f };
    EXPECT_EQ(indexesOf(findImpacts(broken)), std::vector<qsizetype> { 15 });
}
