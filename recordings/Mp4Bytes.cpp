/*
 * Reads and builds MP4 boxes in a byte array, with numbers in big-endian order. Lookups return
 * offsets into the whole array, not into the parent, so a found box can serve directly as the
 * parent of the next search. Building works from the inside out, because a box's size is written
 * ahead of its finished contents.
 */
#include "Mp4Bytes.h"

namespace mp4bytes {

std::uint64_t be(const char *data, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | std::uint8_t(data[i]);
    return value;
}

std::uint32_t be32(const QByteArray &data, qsizetype offset)
{
    // An offset outside the data gives 0, which callers cannot tell from a stored zero.
    if (offset < 0 || data.size() - offset < 4)
        return 0;
    return std::uint32_t(be(data.constData() + offset, 4));
}

void appendBE(QByteArray &out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char(value >> (8 * i)));
}

// Overwrites in place, so the bytes from offset on must already exist; appendBE is the one that
// grows the array.
void putBE(QByteArray &data, qsizetype offset, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data[offset + i] = char(value >> (8 * (bytes - 1 - i)));
}

QVector<Box> children(const QByteArray &data, qsizetype begin, qsizetype end)
{
    QVector<Box> boxes;
    end = std::min(end, data.size());
    qsizetype at = begin;
    while (at >= 0 && end - at >= 8) {
        std::uint64_t size = be(data.constData() + at, 4);
        qsizetype header = 8;
        if (size == 1) {
            if (end - at < 16)
                break;
            size = be(data.constData() + at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = std::uint64_t(end - at);
        }
        // A box that does not fit ends the walk, and the boxes before it are still returned.
        // Requiring at least the header's size also keeps the loop moving forward.
        if (size < std::uint64_t(header) || size > std::uint64_t(end - at))
            break;
        boxes.append(Box { at, at + header, at + qsizetype(size), data.mid(at + 4, 4) });
        at += qsizetype(size);
    }
    return boxes;
}

std::optional<Box> child(const QByteArray &data, const Box &parent, const char *type)
{
    for (const Box &box : children(data, parent.contents, parent.end)) {
        if (box.type == type)
            return box;
    }
    return std::nullopt;
}

std::optional<Box> descend(const QByteArray &data, const Box &parent, const QByteArray &path)
{
    std::optional<Box> at = parent;
    for (const QByteArray &type : path.split('/')) {
        // Takes the first child of each type and does not go back to try a later sibling.
        at = child(data, *at, type.constData());
        if (!at)
            return std::nullopt;
    }
    return at;
}

QByteArray box(const char *type, const QByteArray &contents)
{
    QByteArray out;
    const std::uint64_t size = std::uint64_t(contents.size()) + 8;
    // The size counts the header: 4 bytes of contents give 12. Past 32 bits, a 1 marks the 64-bit
    // size after the type, which adds 8 more.
    if (size > 0xffffffffu) {
        appendBE(out, 1, 4);
        out.append(type, 4);
        appendBE(out, size + 8, 8);
    } else {
        appendBE(out, size, 4);
        out.append(type, 4);
    }
    out.append(contents);
    return out;
}

QByteArray fullBox(const char *type, int version, std::uint32_t flags, const QByteArray &contents)
{
    QByteArray payload;
    // Version 1 with flags 3 becomes 0x01000003.
    appendBE(payload, std::uint32_t(version) << 24 | (flags & 0xffffff), 4);
    payload.append(contents);
    return box(type, payload);
}

} // namespace mp4bytes
