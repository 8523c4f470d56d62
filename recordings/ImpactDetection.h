#pragma once

#include "TRVGSensor.h"

#include <QString>
#include <QVector>

#include <vector>

// Impact moments of a recording from its G-sensor samples (in g).
//
// Gravity and the mount's tilt are a slowly moving offset on all three axes, so the rule looks at the
// change from a running baseline rather than at the raw values: the baseline starts at the median of
// the first samples and follows each axis as an exponential moving average. A sample whose distance
// from the baseline (the length of the difference vector) reaches kImpactThresholdG is part of an
// impact; samples above it with at most kImpactMergeGap quieter samples between them are one impact.

// Hard braking and sharp cornering stay below about 1 g, and potholes and speed bumps give short
// vertical changes well under that at the mount; even a light collision or a knock on the parked car
// changes the reading by 2 g and more. 1.5 g lies between the two with room on both sides.
constexpr float kImpactThresholdG = 1.5f;

// Share of each new sample in the baseline: it follows a slope or a turning mount within a few
// samples, but a spike of one or two samples moves it by only a fraction.
constexpr float kBaselineWeight = 0.2f;

// Samples below the threshold inside one bump (the knock and its rebound).
constexpr int kImpactMergeGap = 2;

struct TRVImpact
{
    qsizetype index = 0; // the first sample of the impact: where to look from
    float strength = 0.0f; // the largest distance from the baseline in it, in g
};

QVector<TRVImpact> findImpacts(const std::vector<TRVGSensor> &samples);

// Whether the recording file at path holds an impact; false when its telemetry cannot be read.
bool recordingHoldsImpact(const QString &path);

// The play position (0 to 1) at which sample index of count begins.
double impactPosition(qsizetype index, qsizetype count);
