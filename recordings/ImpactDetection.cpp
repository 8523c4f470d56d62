/*
 * Finds impacts in one forward pass over a recording's G-sensor samples. The pass starts from a
 * median baseline, compares each sample with the baseline built from those before it, and only
 * then blends the sample in. Swapping these two steps would shrink every measured change by the
 * sample's own share.
 */
#include "ImpactDetection.h"

#include "TRVBlackBoxData.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qsizetype kBaselineStartSamples = 5;

struct Vector
{
    float x = 0, y = 0, z = 0;
};

Vector vectorOf(const TRVGSensor &g)
{
    return { g.x(), g.y(), g.z() };
}

// Needs a count of at least 1, since 0 would index before the array; findImpacts returns early on
// an empty list.
float medianOf(std::array<float, kBaselineStartSamples> values, qsizetype count)
{
    for (qsizetype i = 1; i < count; ++i) { // a handful of values: insertion sort
        for (qsizetype j = i; j > 0 && values[j] < values[j - 1]; --j)
            std::swap(values[j], values[j - 1]);
    }
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

// The median of the first few samples: a knock in the very first sample does not become the baseline.
Vector startBaseline(const std::vector<TRVGSensor> &samples)
{
    const qsizetype count = std::min<qsizetype>(kBaselineStartSamples, qsizetype(samples.size()));
    std::array<float, kBaselineStartSamples> x {}, y {}, z {};
    for (qsizetype i = 0; i < count; ++i) {
        x[i] = samples[i].x();
        y[i] = samples[i].y();
        z[i] = samples[i].z();
    }
    return { medianOf(x, count), medianOf(y, count), medianOf(z, count) };
}

} // namespace

QVector<TRVImpact> findImpacts(const std::vector<TRVGSensor> &samples)
{
    QVector<TRVImpact> impacts;
    if (samples.empty())
        return impacts;
    Vector baseline = startBaseline(samples);
    qsizetype lastAbove = -1;
    for (qsizetype i = 0; i < qsizetype(samples.size()); ++i) {
        const Vector g = vectorOf(samples[i]);
        const float change = std::sqrt((g.x - baseline.x) * (g.x - baseline.x)
            + (g.y - baseline.y) * (g.y - baseline.y) + (g.z - baseline.z) * (g.z - baseline.z));
        if (std::isfinite(change) && change >= kImpactThresholdG) {
            // The gap is measured from the last sample above the threshold, not from the impact's
            // start, so a long rattle stays one impact. After index 10, index 13 still joins (two
            // quieter samples between), while 14 starts a new one.
            if (lastAbove >= 0 && i - lastAbove <= kImpactMergeGap + 1) {
                TRVImpact &current = impacts.last();
                current.strength = std::max(current.strength, change);
            } else {
                impacts.append({ i, change });
            }
            lastAbove = i;
        }
        // Samples above the threshold are blended in too, so a lasting tilt fades out: a 2 g step
        // on one axis measures 2, 1.6, then 1.28, below the threshold. A NaN let in here would
        // stay in the baseline for good.
        if (std::isfinite(g.x) && std::isfinite(g.y) && std::isfinite(g.z)) {
            baseline.x += kBaselineWeight * (g.x - baseline.x);
            baseline.y += kBaselineWeight * (g.y - baseline.y);
            baseline.z += kBaselineWeight * (g.z - baseline.z);
        }
    }
    return impacts;
}

double impactPosition(qsizetype index, qsizetype count)
{
    if (count <= 0)
        return 0.0;
    // Index 30 of 120 gives 0.25.
    return std::clamp(double(index) / double(count), 0.0, 1.0);
}

bool recordingHoldsImpact(const QString &path)
{
    TRVBlackBoxData data;
    if (data.readStreamInformation(QFile::encodeName(path).constData()) != TRVBlackBoxData::ReadResult::Read)
        return false;
    return !findImpacts(data.gSensors()).isEmpty();
}
