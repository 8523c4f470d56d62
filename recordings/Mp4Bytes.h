#pragma once

#include <QByteArray>
#include <QVector>

#include <cstdint>
#include <optional>

// Big-endian fields and ISO BMFF boxes held in memory: reading a movie index and building a new one.
namespace mp4bytes {

std::uint64_t be(const char *data, int bytes);
std::uint32_t be32(const QByteArray &data, qsizetype offset);
void appendBE(QByteArray &out, std::uint64_t value, int bytes);
void putBE(QByteArray &data, qsizetype offset, std::uint64_t value, int bytes);

// A box inside a buffer: header at begin, contents from contents to end.
struct Box
{
    qsizetype begin = 0;
    qsizetype contents = 0;
    qsizetype end = 0;
    QByteArray type;

    QByteArray bytes(const QByteArray &data) const { return data.mid(begin, end - begin); }
};

// The boxes between begin and end, in order; stops at the first that does not fit.
QVector<Box> children(const QByteArray &data, qsizetype begin, qsizetype end);
std::optional<Box> child(const QByteArray &data, const Box &parent, const char *type);
// Follows a path of types from inside parent ("mdia/minf/stbl").
std::optional<Box> descend(const QByteArray &data, const Box &parent, const QByteArray &path);

QByteArray box(const char *type, const QByteArray &contents);
// A full box: version and flags, then contents.
QByteArray fullBox(const char *type, int version, std::uint32_t flags, const QByteArray &contents);

} // namespace mp4bytes
