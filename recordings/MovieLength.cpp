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
    HeadCachedSource(TRVTelemetrySource &inner, std::uint64_t fileSize) : m_inner(inner)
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

} // namespace

std::int64_t MovieLength::milliseconds() const
{
    // Split so that a 64-bit duration cannot overflow the multiplication.
    const std::uint64_t whole = duration / timescale;
    const std::uint64_t rest = duration % timescale;
    return std::int64_t(whole * 1000 + rest * 1000 / timescale);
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
