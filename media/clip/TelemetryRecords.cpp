/*
 * Copies the raw telemetry records out of a recording and builds a matching track for a clip.
 * Reading follows the box sizes from the file's start down to a table of 16-byte entries, whose
 * first four bytes give the offset of a record. Building goes the other way: the size follows from
 * the record count alone, while the bytes come from telemetryBoxes.
 */
#include "TelemetryRecords.h"

#include "NativePath.h"
#include "TRVBlackBoxData.h"
#include "TRVFileTelemetrySource.h"
#include "TelemetryRecordLayout.h"
#include "TelemetryWriter.h"

#include <cstring>

namespace {

// Puts the bytes together big-endian, whatever the host's byte order; value is left alone when the
// read fails.
bool read32(TRVTelemetrySource &source, quint32 offset, quint32 *value)
{
    unsigned char bytes[4];
    if (!source.readAt(offset, bytes, sizeof bytes))
        return false;
    *value = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
    return true;
}

bool hasType(TRVTelemetrySource &source, quint32 offset, const char *type)
{
    char bytes[4];
    return source.readAt(offset, bytes, sizeof bytes) && std::memcmp(bytes, type, 4) == 0;
}

} // namespace

std::optional<QVector<QByteArray>> readTelemetryRecords(const QString &path)
{
    TRVFileTelemetrySource source(nativePath(path).constData());
    if (!source.isOpen())
        return std::nullopt;
    // ftyp "isom", then moov: skip 1 / enter 2nd, skip 1 / enter 2nd, skip 3 / enter 4th, skip 1: table.
    quint32 s0 = 0;
    if (!read32(source, 0, &s0) || !hasType(source, 4, "ftyp") || !hasType(source, 8, "isom")
        || !hasType(source, s0 + 4, "moov"))
        return std::nullopt;
    quint32 p = s0 + 8;
    const int skips[] = { 1, 1, 3 };
    for (int skip : skips) {
        for (int i = 0; i < skip; ++i) {
            quint32 size = 0;
            if (!read32(source, p, &size))
                return std::nullopt;
            p += size;
        }
        // Read only to check that the box to be entered lies within the file; its children start
        // after its 8 header bytes.
        quint32 unused = 0;
        if (!read32(source, p, &unused))
            return std::nullopt;
        p += 8;
    }
    quint32 size = 0;
    if (!read32(source, p, &size))
        return std::nullopt;
    p += size;
    quint32 limit = 0;
    if (!read32(source, p, &limit))
        return std::nullopt;
    const quint32 base = p + 16;

    QVector<QByteArray> records;
    QByteArray record(qsizetype(telemetryrecord::kSize), '\0');
    for (quint32 i = 0; i < limit && std::size_t(records.size()) < TRVBlackBoxData::kMaxSamples; ++i) {
        // Summed in 64 bits, so an entry beyond the 32-bit range ends the list instead of wrapping
        // round to the file's start.
        const quint64 entry = quint64(base) + 16ull * i;
        quint32 offset = 0;
        if (entry > 0xffffffffull || !read32(source, quint32(entry), &offset))
            break;
        if (!source.readAt(offset, record.data(), telemetryrecord::kSize))
            break;
        // The records gathered so far are kept, so a track without a valid record gives an empty
        // list, not none.
        if (std::memcmp(record.constData(), telemetryrecord::kSignature, 3) != 0)
            break;
        records.append(record);
    }
    return records;
}

// Beside 128 fixed bytes a record costs itself and a table entry: at 111 bytes each, two records
// give 128 + 2 * 127 = 382.
quint32 telemetryTrackBoxSize(qsizetype records)
{
    // tvtk(8) tvhd(16) tvtr(8) tvth(16) tvmh(16) tvrd(8 + records) tvnf(8) tvnh(16) tvtb(16 + entries + end)
    return quint32(
        8 + 16 + 8 + 16 + 16 + 8 + 8 + 16 + 16 + 16 + records * qsizetype(telemetryrecord::kSize + 16));
}

QByteArray telemetryTrackBox(const QVector<QByteArray> &records, quint32 fileOffset, quint32 padding)
{
    return telemetryBoxes(records, fileOffset, padding).bytes;
}
