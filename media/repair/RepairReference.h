#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// What a healthy recording of the same camera lends to a repair: its boxes to copy (file type, movie
// header, each track's header, handler and sample description) and the codec configuration that
// the damaged media data must share (H.264 parameter sets, the AAC configuration).
struct RepairTrack
{
    bool present = false;
    QByteArray tkhd;
    QByteArray mdhd;
    QByteArray hdlr;
    QByteArray minfOthers; // the media information boxes other than the sample table, as they stand
    QByteArray stsd;
    std::uint32_t timescale = 0; // of the track's media
    std::uint32_t sampleDelta = 0; // the first duration of its time-to-sample table
    std::uint64_t mediaTime = 0; // where its edit list starts playing (the encoder's priming)
    std::uint32_t maxSampleSize = 0;
    std::uint32_t meanSampleSize = 0;
    QByteArray config; // avcC of the video, AudioSpecificConfig of the audio
};

struct RepairReference
{
    QString path;
    QByteArray ftyp;
    QByteArray mvhd;
    std::uint32_t movieTimescale = 0;
    RepairTrack video;
    RepairTrack audio;
    int nalLengthSize = 4;
    QByteArray sps; // the first sequence parameter set of avcC
    int sampleRate = 0;
    int channels = 0;

    // Same parameter sets and audio configuration: the damaged file's media can be read with it.
    bool sameConfiguration(const RepairReference &other) const;
};

// Reads the reference's movie index (bounded: a larger index is no camera's). None with the reason in
// *error when it is no H.264 MP4 with a whole index.
std::optional<RepairReference> readRepairReference(const QString &path, QString *error = nullptr);
