#include "MovieLength.h"

#include "TRVFileTelemetrySource.h"

#include "NativePath.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Enough for any real file's top level and "moov" children; a crafted file of empty boxes stops here.
constexpr int kMaxBoxesPerLevel = 4096;

std::uint64_t bigEndian(const unsigned char *bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

struct Box
{
    std::uint64_t contents = 0; // offset of the first byte after the header
    std::uint64_t end = 0;
};

// Reads the header of the box at offset inside a parent ending at limit; false when it does not fit.
bool readBox(TRVTelemetrySource &source, std::uint64_t offset, std::uint64_t limit, Box *box, char type[4])
{
    unsigned char header[16];
    if (limit < offset || limit - offset < 8 || !source.readAt(offset, header, 8))
        return false;
    std::uint64_t size = bigEndian(header, 4);
    std::uint64_t headerSize = 8;
    if (size == 1) { // 64-bit size follows the type
        if (limit - offset < 16 || !source.readAt(offset + 8, header + 8, 8))
            return false;
        size = bigEndian(header + 8, 8);
        headerSize = 16;
    } else if (size == 0) { // runs to the end of its parent
        size = limit - offset;
    }
    if (size < headerSize || size > limit - offset)
        return false;
    std::copy(header + 4, header + 8, type);
    box->contents = offset + headerSize;
    box->end = offset + size;
    return true;
}

// Finds the first child of the given type between begin and end.
std::optional<Box> findBox(
    TRVTelemetrySource &source, std::uint64_t begin, std::uint64_t end, const char *wanted)
{
    std::uint64_t offset = begin;
    for (int i = 0; i < kMaxBoxesPerLevel && offset < end; ++i) {
        Box box;
        char type[4];
        if (!readBox(source, offset, end, &box, type))
            return std::nullopt;
        if (std::equal(type, type + 4, wanted))
            return box;
        offset = box.end;
    }
    return std::nullopt;
}

std::optional<MovieLength> readHeader(TRVTelemetrySource &source, const Box &mvhd)
{
    // version and flags, then creation and modification times, timescale, duration: 32-bit fields
    // in version 0, 64-bit times and duration in version 1.
    unsigned char bytes[32];
    if (mvhd.end - mvhd.contents < 4 || !source.readAt(mvhd.contents, bytes, 4))
        return std::nullopt;
    const int version = bytes[0];
    const std::uint64_t fieldsSize = version == 1 ? 28 : version == 0 ? 16 : 0;
    if (fieldsSize == 0 || mvhd.end - mvhd.contents < 4 + fieldsSize
        || !source.readAt(mvhd.contents + 4, bytes, std::size_t(fieldsSize)))
        return std::nullopt;
    MovieLength length;
    if (version == 1) {
        length.timescale = std::uint32_t(bigEndian(bytes + 16, 4));
        length.duration = bigEndian(bytes + 20, 8);
        if (length.duration == UINT64_MAX)
            return std::nullopt; // "unknown"
    } else {
        length.timescale = std::uint32_t(bigEndian(bytes + 8, 4));
        length.duration = bigEndian(bytes + 12, 4);
        if (length.duration == UINT32_MAX)
            return std::nullopt;
    }
    if (length.timescale == 0)
        return std::nullopt;
    return length;
}

// The first few kilobytes in one read: with "moov" before the media data, as cameras and ffmpeg's
// faststart write it, the whole walk is served from there.
class HeadCachedSource : public TRVTelemetrySource
{
public:
    HeadCachedSource(TRVTelemetrySource &inner, std::uint64_t fileSize)
        : m_inner(inner)
    {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(sizeof m_head, fileSize));
        if (m_inner.readAt(0, m_head, wanted))
            m_headSize = wanted;
    }

    bool readAt(std::uint64_t offset, void *buffer, std::size_t size) override
    {
        if (offset <= m_headSize && size <= m_headSize - offset) {
            std::memcpy(buffer, m_head + offset, size);
            return true;
        }
        return m_inner.readAt(offset, buffer, size);
    }

private:
    TRVTelemetrySource &m_inner;
    char m_head[4096];
    std::size_t m_headSize = 0;
};

// Where the top level of a file puts its index and its media. Not whole when a box runs past the end
// of the file (cut while written), has a zeroed header, or "mdat" has size 0 (never closed).
struct TopLevel
{
    std::optional<Box> moov;
    std::uint64_t mediaEnd = 0; // end of the last "mdat", 0 without one
    bool whole = true;
};

bool isBoxType(const char type[4])
{
    return std::all_of(type, type + 4, [](char c) { return c >= 0x20 && c < 0x7f; });
}

TopLevel walkTopLevel(TRVTelemetrySource &source, std::uint64_t fileSize)
{
    TopLevel top;
    std::uint64_t offset = 0;
    for (int i = 0; i < kMaxBoxesPerLevel && offset < fileSize; ++i) {
        unsigned char header[16];
        if (fileSize - offset < 8 || !source.readAt(offset, header, 8)) {
            top.whole = false;
            return top;
        }
        const char *type = reinterpret_cast<const char *>(header + 4);
        std::uint64_t size = bigEndian(header, 4);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (fileSize - offset < 16 || !source.readAt(offset + 8, header + 8, 8)) {
                top.whole = false;
                return top;
            }
            size = bigEndian(header + 8, 8);
            headerSize = 16;
        }
        const bool isMdat = std::equal(type, type + 4, "mdat");
        if (!isBoxType(type) || size == 0 || size < headerSize || size > fileSize - offset) {
            top.whole = false;
            return top;
        }
        if (std::equal(type, type + 4, "moov") && !top.moov)
            top.moov = Box { offset + headerSize, offset + size };
        if (isMdat)
            top.mediaEnd = offset + size;
        offset += size;
    }
    top.whole = offset == fileSize;
    return top;
}

// Unlisted bytes at the end of "mdat" that are still taken for padding, not for lost samples.
constexpr std::uint64_t kUnlistedSlack = 64 * 1024;
// How far before the end of "mdat" a track may end: a tenth of the file.
constexpr std::uint64_t kTrackEndShare = 10;
// The last chunk's samples are summed from the size table; more in one chunk is no real file.
constexpr std::uint64_t kMaxChunkSamples = 4096;

struct FullBox
{
    Box box;
    std::uint64_t entries = 0;
};

// A table box: version and flags, then the entry count at countAt; false when its entries do not fit.
std::optional<FullBox> readTable(TRVTelemetrySource &source, const Box &stbl, const char *type,
    std::uint64_t countAt, std::uint64_t entrySize)
{
    const std::optional<Box> box = findBox(source, stbl.contents, stbl.end, type);
    if (!box)
        return std::nullopt;
    unsigned char count[4];
    const std::uint64_t room = box->end - box->contents;
    if (room < countAt + 4 || !source.readAt(box->contents + countAt, count, 4))
        return std::nullopt;
    FullBox table { *box, bigEndian(count, 4) };
    if (entrySize != 0 && table.entries > (room - countAt - 4) / entrySize)
        return std::nullopt;
    return table;
}

// The end of a track's last listed sample, 0 for a track without samples; none when its tables are
// unreadable or contradict each other.
std::optional<std::uint64_t> listedEnd(TRVTelemetrySource &source, const Box &stbl)
{
    std::uint64_t width = 4;
    std::optional<FullBox> offsets = readTable(source, stbl, "stco", 4, 4);
    if (!offsets) {
        offsets = readTable(source, stbl, "co64", 4, 8);
        width = 8;
    }
    const std::optional<FullBox> chunks = readTable(source, stbl, "stsc", 4, 12);
    const std::optional<FullBox> sizes = readTable(source, stbl, "stsz", 8, 0);
    if (!offsets || !chunks || !sizes)
        return std::nullopt;
    if (offsets->entries == 0 || chunks->entries == 0)
        return sizes->entries == 0 ? std::optional<std::uint64_t>(0) : std::nullopt;

    unsigned char bytes[12];
    if (!source.readAt(offsets->box.contents + 8 + (offsets->entries - 1) * width, bytes, std::size_t(width)))
        return std::nullopt;
    const std::uint64_t lastOffset = bigEndian(bytes, int(width));
    if (!source.readAt(chunks->box.contents + 8 + (chunks->entries - 1) * 12, bytes, 12))
        return std::nullopt;
    const std::uint64_t firstChunk = bigEndian(bytes, 4);
    const std::uint64_t perChunk = bigEndian(bytes + 4, 4);
    if (firstChunk == 0 || firstChunk > offsets->entries || perChunk == 0 || perChunk > kMaxChunkSamples
        || perChunk > sizes->entries)
        return std::nullopt;

    unsigned char fixed[4];
    if (!source.readAt(sizes->box.contents + 4, fixed, 4))
        return std::nullopt;
    const std::uint64_t sampleSize = bigEndian(fixed, 4);
    if (sampleSize != 0)
        return lastOffset + perChunk * sampleSize;
    const std::uint64_t room = sizes->box.end - sizes->box.contents;
    if (sizes->entries > (room - 12) / 4)
        return std::nullopt;
    unsigned char tail[kMaxChunkSamples * 4];
    if (!source.readAt(
            sizes->box.contents + 12 + (sizes->entries - perChunk) * 4, tail, std::size_t(perChunk * 4)))
        return std::nullopt;
    std::uint64_t end = lastOffset;
    for (std::uint64_t i = 0; i < perChunk; ++i)
        end += bigEndian(tail + 4 * i, 4);
    return end;
}

// Every track's tables readable, no sample past the end of the file, and the last sample ending where
// the media data ends.
bool indexCoversMedia(TRVTelemetrySource &source, const TopLevel &top, std::uint64_t fileSize)
{
    std::uint64_t lastEnd = 0;
    std::uint64_t offset = top.moov->contents;
    for (int i = 0; i < kMaxBoxesPerLevel && offset < top.moov->end; ++i) {
        Box box;
        char type[4];
        if (!readBox(source, offset, top.moov->end, &box, type))
            return false;
        offset = box.end;
        if (!std::equal(type, type + 4, "trak"))
            continue;
        std::optional<Box> stbl = findBox(source, box.contents, box.end, "mdia");
        if (stbl)
            stbl = findBox(source, stbl->contents, stbl->end, "minf");
        if (stbl)
            stbl = findBox(source, stbl->contents, stbl->end, "stbl");
        if (!stbl)
            return false;
        const std::optional<std::uint64_t> end = listedEnd(source, *stbl);
        if (!end || *end > fileSize || *end > top.mediaEnd)
            return false;
        // The tracks of a recording run side by side to its end; one that stops far before the
        // media data does lost the rest of its list.
        if (*end != 0 && top.mediaEnd - *end > std::max(kUnlistedSlack, top.mediaEnd / kTrackEndShare))
            return false;
        lastEnd = std::max(lastEnd, *end);
    }
    return top.mediaEnd - lastEnd <= kUnlistedSlack;
}

} // namespace

std::int64_t MovieLength::milliseconds() const
{
    // Split so that a 64-bit duration cannot overflow the multiplication.
    const std::uint64_t whole = duration / timescale;
    const std::uint64_t rest = duration % timescale;
    return std::int64_t(whole * 1000 + rest * 1000 / timescale);
}

MovieHeader readMovieHeader(TRVTelemetrySource &source, std::uint64_t fileSize)
{
    HeadCachedSource cached(source, fileSize);
    MovieHeader result;
    Box first;
    char type[4];
    if (!readBox(cached, 0, fileSize, &first, type) || !std::equal(type, type + 4, "ftyp"))
        return result;
    const TopLevel top = walkTopLevel(cached, fileSize);
    if (top.moov) {
        if (const std::optional<Box> mvhd = findBox(cached, top.moov->contents, top.moov->end, "mvhd"))
            result.length = readHeader(cached, *mvhd);
    }
    result.index = top.whole && top.moov && result.length && indexCoversMedia(cached, top, fileSize)
        ? MovieIndex::Complete
        : MovieIndex::Damaged;
    return result;
}

MovieHeader readMovieHeader(const QString &path)
{
    TRVFileTelemetrySource source(nativePath(path).constData());
    if (!source.isOpen())
        return {};
    return readMovieHeader(source, source.size());
}

std::optional<MovieLength> readMovieLength(TRVTelemetrySource &source, std::uint64_t fileSize)
{
    HeadCachedSource cached(source, fileSize);
    const std::optional<Box> moov = findBox(cached, 0, fileSize, "moov");
    if (!moov)
        return std::nullopt;
    const std::optional<Box> mvhd = findBox(cached, moov->contents, moov->end, "mvhd");
    if (!mvhd)
        return std::nullopt;
    return readHeader(cached, *mvhd);
}

std::optional<MovieLength> readMovieLength(const QString &path)
{
    TRVFileTelemetrySource source(nativePath(path).constData());
    if (!source.isOpen())
        return std::nullopt;
    return readMovieLength(source, source.size());
}

double movieLengthSeconds(const QString &path)
{
    const std::optional<MovieLength> length = readMovieLength(path);
    return length ? length->seconds() : -1.0;
}
