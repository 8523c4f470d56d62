#pragma once

#include "TrackExport.h"

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <optional>

// The share video: the front and rear recordings of a stretch of time in one H.264 + AAC MP4, the rear
// picture as an inset or beside the front one, with a caption band of the telemetry the viewer shows.
// Runs on the calling thread; written under a temporary name in the output's folder and renamed to
// the output only when whole.

enum class ComposeLayout { PictureInPicture, SideBySide, FrontOnly };
enum class InsetCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// One recording of a channel and where it starts on the camera's clock.
struct ComposePart
{
    QString path;
    QDateTime start; // the camera's clock as a plain wall time (kept as UTC, no zone applied)
    qint64 untilMs
        = -1; // offset into the recording where its part ends (a later one takes over); -1: its end
};

struct ComposeRequest
{
    QVector<ComposePart> front; // in time order
    QVector<ComposePart> rear;
    QDateTime from; // the camera's clock, as ComposePart::start
    QDateTime to;
    ComposeLayout layout = ComposeLayout::PictureInPicture;
    InsetCorner corner = InsetCorner::BottomRight;
    bool caption = true;
    QSize size; // empty: the front recording's own
    QString output;
    bool replace = false; // an existing regular file at output may be replaced
    std::optional<TrackZone> zone; // none: the zone of each recording's card (else the computer's)
    QString preset = QStringLiteral("superfast"); // x264's, as the benchmark chose (bench/README.md)
    int encoderThreads = 4;
    int decoderThreads = 0; // 0: one a core
};

struct ComposeResult
{
    enum class Status { Done, Cancelled, BadInput, Failed };
    Status status = Status::Failed;
    QString message; // what went wrong, naming the file
    qint64 frames = 0;
    bool hasAudio = false;
    QSize size;
    bool ok() const { return status == Status::Done; }
};

// done of total output pictures; called on the composing thread.
using ComposeProgress = std::function<void(qint64 done, qint64 total)>;

ComposeResult composeVideo(const ComposeRequest &request, const ComposeProgress &progress = {},
    const std::atomic<bool> *cancel = nullptr);

// Where the pictures and the caption band lie in an output picture of size (all on even pixels).
struct ComposeGeometry
{
    QRect front;
    QRect rear; // empty for the front only
    QRect caption; // empty without a caption
};
ComposeGeometry composeGeometry(ComposeLayout layout, InsetCorner corner, bool caption, const QSize &size,
    const QSize &frontSize, const QSize &rearSize);

// The camera's clock of a recording's name (a plain wall time); invalid when the name has none.
QDateTime cameraClockOfName(const QString &path);
// The parts of one channel from paths, in time order; paths whose name carries no time are left out.
QVector<ComposePart> composePartsOf(const QStringList &paths);
