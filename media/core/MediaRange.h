#pragma once

#include "DriveGrouping.h"
#include "TRVMedia.h"

#include <QVector>

#include <optional>

// Which recordings of one channel and one mode cover a stretch of the camera's clock. Times are
// milliseconds since 1970 on the camera's clock read as UTC (as recordingStartSecond reads a name).

// Recordings closer than this are joined as one stretch: the names carry whole seconds only, so
// back-to-back files may seem a little apart or overlapping.
constexpr qint64 kMediaJoinToleranceMs = 1000;

// One recording's part of the range.
struct MediaRangePiece
{
    TRVMediaPtr media;
    qint64 startMs = 0; // the recording's start on the camera's clock
    qint64 lengthMs = 0; // by its movie header
    qint64 fromMs = 0; // offset into the recording where its part begins
    qint64 toMs = 0; // offset where its part ends: the next part starts there
    bool endsAtMark = false; // toMs is the range's end: the picture shown at toMs still belongs to it
};

// A stretch of the range that no recording of the channel and mode covers.
struct MediaRangeGap
{
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

struct MediaRangeSelection
{
    int channel = TRVMediaDirectionFront;
    int division = TRVMedia::Always;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    QVector<MediaRangePiece> pieces; // in clock order, not overlapping
    QVector<MediaRangeGap> gaps; // only those of kMediaJoinToleranceMs or more
    QVector<TRVMediaPtr> unreadable; // recordings of the range without a readable length, left out
    bool isEmpty() const { return pieces.isEmpty(); }
};

// The camera's clock of a recording's name in milliseconds; none without a time.
std::optional<qint64> recordingStartMs(const TRVMedia &media);

// Whether the recording is one the range takes: an MP4 of the channel and mode with a time.
bool isRangeCandidate(const TRVMedia &media, int channel, int division);

// The pieces of [fromMs, toMs] (toMs included) in the recordings of channel and division. An
// overlapping later recording cuts the earlier one short; one lying wholly inside an earlier one
// adds nothing. medias in any order.
MediaRangeSelection selectMediaRange(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length,
    int channel, int division, qint64 fromMs, qint64 toMs);

// The mode of the recordings that cover fromMs (of the channel, or of either camera when none is
// given); when several do, always before motion before event (the continuous recording carries the
// range on). When none covers it, the mode of the first recording that starts within the range.
std::optional<int> divisionCoveringStart(const QVector<TRVMediaPtr> &medias, const TRVLengthLookup &length,
    qint64 fromMs, qint64 toMs, std::optional<int> channel = std::nullopt);

// "always", "motion", "event" and back; the name prefix "alwa_", "motion_", "event_".
QString divisionName(int division);
std::optional<int> divisionFromName(const QString &name);
QString divisionPrefix(int division);
