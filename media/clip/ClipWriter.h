#pragma once

#include "DriveGrouping.h"
#include "MediaRange.h"
#include "TRVMedia.h"
#include "WorkProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// An evidence clip: a stretch of the camera's clock cut out of the recordings without decoding a
// picture, one MP4 per channel (more where the recordings cannot be joined), each with the
// telemetry of the stretch in the camera's own layout, and the manifest clip.json beside them.
struct ClipRequest
{
    QString sourceFolder; // the card or folder the library was scanned from
    QVector<TRVMediaPtr> library; // its recordings (any order)
    TRVLengthLookup length; // movieHeaderLengths() unless told
    qint64 fromMs = 0; // camera clock, ms since 1970 read as UTC
    qint64 toMs = 0; // the end mark's picture belongs to the clip
    QVector<int> channels { TRVMediaDirectionFront, TRVMediaDirectionRear };
    std::optional<int> division; // none: the mode of the recordings that cover the start
    QString outputFolder; // made when missing
    QString program; // names the writer in the manifest
};

struct ClipFile
{
    QString fileName;
    int channel = TRVMediaDirectionFront;
    qint64 startMs = 0; // camera clock of its first picture
    double seconds = 0; // duration of its pictures
    qint64 frames = 0;
    qint64 samples = 0; // telemetry records
    QByteArray sha256;
    qint64 size = 0;
    QString whyNewFile; // empty for a channel's first file
};

struct ClipSourcePart
{
    TRVMediaPtr media;
    int channel = TRVMediaDirectionFront;
    QString clipFile;
    qint64 fromMs = 0; // camera clock of its first and past its last picture used
    qint64 toMs = 0;
    qint64 firstFrame = 0; // frame numbers in the recording, from 0
    qint64 lastFrame = 0;
    qint64 samples = 0;
    qint64 size = 0;
    QByteArray sha256;
};

struct ClipResult
{
    enum class Status { Done, NothingCovered, Failed, Cancelled, BadRequest };
    Status status = Status::Failed;
    QString message; // the reason when not done: which recording failed and why
    int division = TRVMedia::Always;
    QVector<ClipFile> files;
    QVector<ClipSourcePart> sources;
    QStringList notes; // what the user should know: gaps, a damaged recording, new files
    double leadSeconds = 0; // how far before the start mark the clip begins (its keyframe)
    QString manifestPath;
    bool ok() const { return status == Status::Done; }
};

// Writes the clip. Nothing is left in the output folder unless the result is Done.
ClipResult writeClip(const ClipRequest &request, WorkProgress *progress = nullptr);

// "starts 0.4 s before the mark, at the previous keyframe" (empty when it starts at the mark).
QString clipLeadText(double leadSeconds);

// "yyyy-MM-dd hh:mm:ss" of the camera's clock as ms; none when it is not such a time.
std::optional<qint64> parseClockText(const QString &text);
QString clockText(qint64 ms, bool withMilliseconds = false);
