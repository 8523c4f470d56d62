#pragma once

#include "TrackReduction.h"

#include <QString>
#include <QVector>

// What the index keeps of one recording besides its file: read from the library's copy.
struct RecordingImpactFact
{
    double seconds = 0; // from the recording's start
    double peakG = 0;
};

struct RecordingFacts
{
    double lengthSeconds = -1; // negative when the movie header cannot be read
    QVector<RecordingImpactFact> impacts;
    QVector<ReducedPoint> track;
    bool damaged = false;
};

RecordingFacts readRecordingFacts(const QString &path);
