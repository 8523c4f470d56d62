#pragma once

#include "RepairReference.h"

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class TRVTelemetrySource;

// One sample found in the media data.
struct WalkSample
{
    std::uint64_t offset = 0; // in the damaged file
    std::uint32_t size = 0;
    std::int32_t order = 0; // video: picture order count from its slice header
    bool audio = false;
    bool key = false; // video: an IDR picture
};

struct WalkResult
{
    QVector<WalkSample> samples; // in file order
    QVector<QByteArray> telemetry; // whole records, in file order
    std::int64_t videoFrames = 0;
    std::int64_t audioFrames = 0;
    bool truncatedFrame = false; // the last frame ran past the end and was dropped
    bool otherConfiguration = false; // the media carries parameter sets unlike the reference's
    bool capped = false; // more samples than a repair keeps
    bool cancelled = false;
};

// Walks a range of a damaged file's media data: video access units by their length-prefixed NAL
// units and the reference's H.264 rules (checked by libavcodec's parser), audio frames by the
// reference's AAC decoder, telemetry records by their "GPS" signature and fixed size. Bytes that are
// none of these (zeros, a torn write) are skipped until the next video frame or record.
class MdatWalk
{
public:
    // Called now and then with the fraction walked; false stops the walk.
    using Progress = std::function<bool(double)>;

    static constexpr std::int64_t kMaxSamples = 1000000;
    static constexpr std::int64_t kMaxRecords = 100000;

    MdatWalk(
        TRVTelemetrySource &source, std::uint64_t begin, std::uint64_t end, const RepairReference &reference);
    ~MdatWalk();
    MdatWalk(const MdatWalk &) = delete;
    MdatWalk &operator=(const MdatWalk &) = delete;

    // Told of each sample as it is found, in file order (so that its bytes can be copied meanwhile).
    using Found = std::function<void(const WalkSample &)>;

    // Stops once stopAfterVideo frames are found (0: walks to the end).
    WalkResult run(const Progress &progress = {}, std::int64_t stopAfterVideo = 0, const Found &found = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};
