#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Rebuilds a recording whose index was lost (power cut while the camera wrote) into a new file: its
// frames, sound and telemetry found in its own media data, the index made anew after a healthy
// recording of the same camera channel and mode. The damaged file is only read; the new file is
// written under a temporary name and gets its own name only when it is whole.
struct RepairRequest
{
    QString damagedPath;
    QString outputPath;
    QString referencePath; // empty: the nearest healthy recording of the same channel and mode
};

struct RepairOutcome
{
    enum class Status {
        Repaired,
        NothingRecoverable, // no whole frame in the media data (the reason says more)
        NoReference, // no healthy recording with the same codec configuration
        BadOutput, // the output would replace something that must stay (the card, the damaged file)
        WriteFailed,
        Cancelled,
    };
    Status status = Status::NothingRecoverable;
    QString reason; // for the user, when not repaired
    QString referencePath;
    qint64 framesRecovered = 0; // video frames in the new file
    qint64 framesFound = 0; // video frames in the damaged file, a cut last one included
    qint64 audioFrames = 0;
    qint64 telemetrySamples = 0;
    double seconds = 0; // length of the new file

    bool repaired() const { return status == Status::Repaired; }
};

// fraction 0..1 of the work done; false cancels (nothing is left behind).
using RepairProgress = std::function<bool(double fraction)>;

RepairOutcome repairRecording(const RepairRequest &request, const RepairProgress &progress = {});

// "alwa_20240101_120000_F.MP4" -> "alwa_20240101_120000_F_repaired.MP4".
QString repairedFileName(const QString &damagedPath);

// Healthy recordings of the same channel and mode beside the damaged one, nearest in time first.
QStringList repairReferenceCandidates(const QString &damagedPath);
