/*
 * Walks the top-level boxes of an MP4 file, loads the file type box and the movie index into
 * memory, and takes from them what a rebuilt index needs. readRepairReference drives it: readTrack
 * copies boxes and timing from each track, the first usable video and audio tracks are kept, then
 * sampleEntry and audioSpecificConfig dig out the codec configuration. Media data is stepped over
 * by its box size. A missing video configuration fails the whole read, while unreadable sound
 * merely drops the audio track.
 */
#include "RepairReference.h"

#include "Mp4Bytes.h"
#include "TRVFileTelemetrySource.h"

#include "NativePath.h"

using namespace mp4bytes;

namespace {

// A camera's index for an hour of video and sound is a few megabytes.
constexpr std::uint64_t kMaxIndexSize = 32u << 20;

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The length of an MPEG-4 descriptor (up to four bytes of seven bits each).
bool descriptor(const QByteArray &data, qsizetype &at, int *tag, qsizetype *length)
{
    if (at >= data.size())
        return false;
    *tag = std::uint8_t(data[at++]);
    qsizetype value = 0;
    // The top bit of each byte says that another follows. Bytes 0x81 0x05 give 1 << 7 | 5 = 133,
    // and the padded form 0x80 0x80 0x80 0x22 gives 34. The loop stops after four bytes even if
    // the last one still has its top bit set.
    for (int i = 0; i < 4; ++i) {
        if (at >= data.size())
            return false;
        const std::uint8_t byte = std::uint8_t(data[at++]);
        value = value << 7 | (byte & 0x7f);
        if (!(byte & 0x80))
            break;
    }
    *length = value;
    // Compared with the bytes left rather than added to the position, so a true result means the
    // whole body lies inside the data.
    return value <= data.size() - at;
}

// The AudioSpecificConfig inside "esds": ES descriptor, decoder configuration, decoder-specific info.
QByteArray audioSpecificConfig(const QByteArray &esds)
{
    qsizetype at = 4; // version and flags
    int tag = 0;
    qsizetype length = 0;
    if (!descriptor(esds, at, &tag, &length) || tag != 3)
        return {};
    // The body starts with a two-byte stream id, then this flags byte. Its top three bits announce
    // optional fields which must be skipped in this order: two bytes, a length-prefixed string,
    // two bytes. If a skip runs past the end, the next descriptor call fails.
    const int flags = at + 2 < esds.size() ? std::uint8_t(esds[at + 2]) : 0;
    at += 3;
    if (flags & 0x80)
        at += 2;
    if (flags & 0x40 && at < esds.size())
        at += 1 + std::uint8_t(esds[at]);
    if (flags & 0x20)
        at += 2;
    if (!descriptor(esds, at, &tag, &length) || tag != 4)
        return {};
    // The decoder configuration has 13 fixed bytes (type, stream flags, buffer size, two bit
    // rates) before its nested descriptor.
    at += 13;
    if (!descriptor(esds, at, &tag, &length) || tag != 5)
        return {};
    return esds.mid(at, length);
}

// Returns false when a required box is missing, and the caller then skips the track. A true result
// may still leave present unset, so the caller has to test that as well. Expects a fresh track,
// because minfOthers is appended to.
bool readTrack(const QByteArray &moov, const Box &trak, RepairTrack *track, QByteArray *handler)
{
    const std::optional<Box> tkhd = child(moov, trak, "tkhd");
    const std::optional<Box> mdia = child(moov, trak, "mdia");
    if (!tkhd || !mdia)
        return false;
    const std::optional<Box> mdhd = child(moov, *mdia, "mdhd");
    const std::optional<Box> hdlr = child(moov, *mdia, "hdlr");
    const std::optional<Box> minf = child(moov, *mdia, "minf");
    // The handler type is read from bytes 8 to 11 of the contents, hence the minimum of 12.
    if (!mdhd || !hdlr || !minf || hdlr->end - hdlr->contents < 12)
        return false;
    const std::optional<Box> stbl = child(moov, *minf, "stbl");
    if (!stbl)
        return false;
    const std::optional<Box> stsd = child(moov, *stbl, "stsd");
    const std::optional<Box> stts = child(moov, *stbl, "stts");
    const std::optional<Box> stsz = child(moov, *stbl, "stsz");
    if (!stsd || !stts || !stsz)
        return false;
    *handler = moov.mid(hdlr->contents + 8, 4);
    track->tkhd = tkhd->bytes(moov);
    track->mdhd = mdhd->bytes(moov);
    track->hdlr = hdlr->bytes(moov);
    for (const Box &box : children(moov, minf->contents, minf->end)) {
        if (box.type != "stbl")
            track->minfOthers += box.bytes(moov);
    }
    track->stsd = stsd->bytes(moov);
    // Version 1 headers store both dates in eight bytes instead of four, which moves the timescale
    // from offset 4 + 4 + 4 = 12 to 4 + 8 + 8 = 20.
    const int version = std::uint8_t(moov[mdhd->contents]);
    track->timescale = be32(moov, mdhd->contents + (version == 1 ? 20 : 12));
    if (be32(moov, stts->contents + 4) > 0)
        track->sampleDelta = be32(moov, stts->contents + 12);
    // A non-zero fixed size means that every sample has it and no table follows, so the loop below
    // is skipped and both figures stay at that size.
    const std::uint32_t fixedSize = be32(moov, stsz->contents + 4);
    const std::uint32_t count = be32(moov, stsz->contents + 8);
    track->maxSampleSize = fixedSize;
    track->meanSampleSize = fixedSize;
    std::uint64_t total = 0;
    std::uint32_t listed = 0;
    // Bounded by the box end as well as by the stated count, so a count larger than the table
    // can't lead the reading into the next box. The mean is taken over the entries really read.
    for (; fixedSize == 0 && listed < count && stsz->contents + 12 + 4 * qsizetype(listed) + 4 <= stsz->end;
         ++listed) {
        const std::uint32_t size = be32(moov, stsz->contents + 12 + 4 * qsizetype(listed));
        track->maxSampleSize = std::max(track->maxSampleSize, size);
        total += size;
    }
    if (listed > 0)
        track->meanSampleSize = std::uint32_t(total / listed);
    if (const std::optional<Box> elst = descend(moov, trak, "edts/elst")) {
        const int elstVersion = std::uint8_t(moov[elst->contents]);
        const std::uint32_t entries = be32(moov, elst->contents + 4);
        const int width = elstVersion == 1 ? 8 : 4;
        for (std::uint32_t i = 0; i < entries && i < 8; ++i) {
            // An entry is a duration and a media time of the same width plus a four-byte rate: 12
            // bytes in version 0, 20 in version 1.
            const qsizetype at = elst->contents + 8 + qsizetype(i) * (2 * width + 4);
            if (at + 2 * width + 4 > elst->end)
                break;
            const std::uint64_t mediaTime = be(moov.constData() + at + width, width);
            // A media time of all ones is -1, an empty edit that only delays the start. The first
            // edit with real media gives the value.
            if (mediaTime != (width == 4 ? 0xffffffffu : ~std::uint64_t(0))) {
                track->mediaTime = mediaTime;
                break;
            }
        }
    }
    // Both values are needed to turn sample counts into time, so a track lacking either doesn't
    // count as usable.
    track->present = track->timescale != 0 && track->sampleDelta != 0;
    return true;
}

// The first sample entry of a description and its child boxes (after the entry's fixed fields).
std::optional<Box> sampleEntry(
    const QByteArray &stsd, qsizetype fixedFields, const char *type, const char *childType)
{
    // The copied box begins with its 8-byte header, 4 bytes of version and flags and a 4-byte
    // entry count, so entries start at 16.
    const QVector<Box> entries = children(stsd, 16, stsd.size());
    if (entries.isEmpty() || entries.first().type != type)
        return std::nullopt;
    const Box &entry = entries.first();
    Box inside = entry;
    // Moving the start past the fixed fields lets child() read the rest of the entry as ordinary
    // boxes.
    inside.contents = entry.contents + fixedFields;
    return child(stsd, inside, childType);
}

} // namespace

bool RepairReference::sameConfiguration(const RepairReference &other) const
{
    return video.config == other.video.config && audio.present == other.audio.present
        && audio.config == other.audio.config && sampleRate == other.sampleRate;
}

std::optional<RepairReference> readRepairReference(const QString &path, QString *error)
{
    TRVFileTelemetrySource source(nativePath(path).constData());
    if (!source.isOpen()) {
        fail(error, QStringLiteral("cannot open the reference"));
        return std::nullopt;
    }
    RepairReference ref;
    ref.path = path;
    QByteArray moov;
    std::uint64_t at = 0;
    // Limited to 64 boxes, so a file of countless tiny boxes can't keep the loop busy.
    for (int i = 0; i < 64 && at < source.size(); ++i) {
        char header[16];
        if (source.size() - at < 8 || !source.readAt(at, header, 8))
            break;
        std::uint64_t size = be(header, 4);
        std::uint64_t headerSize = 8;
        if (size == 1 && source.readAt(at + 8, header + 8, 8)) {
            size = be(header + 8, 8);
            headerSize = 16;
        }
        // Also stops at size 0, which means "up to the end of the file", and at a box cut short by
        // the end of the file.
        if (size < headerSize || size > source.size() - at)
            break;
        const QByteArray type(header + 4, 4);
        if ((type == "ftyp" || type == "moov") && size <= kMaxIndexSize) {
            QByteArray bytes(qsizetype(size), Qt::Uninitialized);
            if (!source.readAt(at, bytes.data(), std::size_t(size)))
                break;
            (type == "ftyp" ? ref.ftyp : moov) = bytes;
        }
        at += size;
    }
    if (ref.ftyp.isEmpty() || moov.isEmpty()) {
        fail(error, QStringLiteral("the reference has no whole movie index"));
        return std::nullopt;
    }
    // The buffer holds the box with its header, so the contents start at 8 and all offsets below
    // count from the start of the buffer.
    const Box top { 0, 8, moov.size(), "moov" };
    const std::optional<Box> mvhd = child(moov, top, "mvhd");
    if (!mvhd || mvhd->end - mvhd->contents < 20) {
        fail(error, QStringLiteral("the reference has no movie header"));
        return std::nullopt;
    }
    ref.mvhd = mvhd->bytes(moov);
    ref.movieTimescale = be32(moov, mvhd->contents + (std::uint8_t(moov[mvhd->contents]) == 1 ? 20 : 12));
    for (const Box &trak : children(moov, top.contents, top.end)) {
        if (trak.type != "trak")
            continue;
        RepairTrack track;
        QByteArray handler;
        if (!readTrack(moov, trak, &track, &handler))
            continue;
        // Testing present rather than mere existence lets a later track replace an earlier one
        // that had no usable timing.
        if (handler == "vide" && !ref.video.present)
            ref.video = track;
        else if (handler == "soun" && !ref.audio.present)
            ref.audio = track;
    }
    if (!ref.video.present || ref.movieTimescale == 0) {
        fail(error, QStringLiteral("the reference has no video track"));
        return std::nullopt;
    }
    // avc1: 78 bytes of visual sample entry fields before its boxes.
    const std::optional<Box> avcC = sampleEntry(ref.video.stsd, 78, "avc1", "avcC");
    if (!avcC || avcC->end - avcC->contents < 7) {
        fail(error, QStringLiteral("the reference's video is not H.264"));
        return std::nullopt;
    }
    ref.video.config = ref.video.stsd.mid(avcC->contents, avcC->end - avcC->contents);
    const QByteArray &config = ref.video.config;
    // The low two bits hold the size minus one: 0xFF gives 3 + 1 = 4 bytes. The low five bits of
    // the next byte count the parameter sets, so 0xE1 means one, with its two-byte length at 6 and
    // its data from 8.
    ref.nalLengthSize = (std::uint8_t(config[4]) & 3) + 1;
    if ((std::uint8_t(config[5]) & 0x1f) > 0 && config.size() >= 8) {
        const qsizetype length = qsizetype(be(config.constData() + 6, 2));
        ref.sps = config.mid(8, length);
    }
    if (ref.audio.present) {
        // mp4a: 28 bytes of audio sample entry fields before its boxes.
        const std::optional<Box> esds = sampleEntry(ref.audio.stsd, 28, "mp4a", "esds");
        if (esds)
            ref.audio.config
                = audioSpecificConfig(ref.audio.stsd.mid(esds->contents, esds->end - esds->contents));
        const QVector<Box> entries = children(ref.audio.stsd, 16, ref.audio.stsd.size());
        if (ref.audio.config.isEmpty() || entries.isEmpty()) {
            ref.audio.present = false; // sound of another codec is left out, the picture still repaired
        } else {
            // The channel count sits 16 bytes into the entry's fields. The sample rate is taken
            // from the track's timescale instead of the entry.
            const qsizetype fields = entries.first().contents;
            ref.channels = int(be(ref.audio.stsd.constData() + fields + 16, 2));
            ref.sampleRate = int(ref.audio.timescale);
        }
    }
    return ref;
}
