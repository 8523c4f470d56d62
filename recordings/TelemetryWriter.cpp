/*
 * Builds telemetry records and the nested boxes that hold them, then either wraps these in a new
 * small MP4 or inserts them into an existing one. The boxes carry absolute file offsets, so their
 * place in the file has to be known before they are built. Insertion pushes back everything behind
 * it, so the chunk offsets of the tracks already there are raised first, in memory, and the file
 * is replaced only when that has worked. Failures go through fail(), which fills an optional error
 * text and returns false.
 */
#include "TelemetryWriter.h"

#include "Mp4Bytes.h"
#include "TelemetryRecordLayout.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using telemetryrecord::Field;

void appendBE32(QByteArray &out, quint32 value)
{
    mp4bytes::appendBE(out, value, 4);
}

quint32 be32At(const QByteArray &data, qint64 offset)
{
    return mp4bytes::be32(data, offset);
}

void putBE32(QByteArray &data, qint64 offset, quint32 value)
{
    mp4bytes::putBE(data, offset, value, 4);
}

quint64 be64At(const QByteArray &data, qint64 offset)
{
    return mp4bytes::be(data.constData() + offset, 8);
}

void putBE64(QByteArray &data, qint64 offset, quint64 value)
{
    mp4bytes::putBE(data, offset, value, 8);
}

using mp4bytes::box;

// A full box with version/flags 0 and one 32-bit value.
QByteArray headerBox(const char *type, quint32 value)
{
    QByteArray value32;
    appendBE32(value32, value);
    return mp4bytes::fullBox(type, 0, 0, value32);
}

// NaN needs its own test because std::clamp would hand it back unchanged; infinities end up at the
// nearer bound.
double finiteClamped(double value, double low, double high)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, low, high);
}

// Right-aligns text in the field with blanks in front. Longer text loses its last characters,
// which for a number would change its value, so the callers limit the value first.
void putText(QByteArray &record, Field field, const QByteArray &text)
{
    const QByteArray fitted = text.rightJustified(qsizetype(field.room), ' ', true);
    std::memcpy(record.data() + field.offset, fitted.constData(), field.room);
}

// "+0256": sign and zero-padded digits filling the room.
void putSigned(QByteArray &record, Field field, qint64 value)
{
    // One place goes to the sign: a room of 5 gives limit 10000, so values are held to ±9999 and
    // -12345 is written as "-9999".
    qint64 limit = 1;
    for (std::size_t i = 1; i < field.room; ++i)
        limit *= 10;
    value = std::clamp(value, -(limit - 1), limit - 1);
    const QByteArray digits
        = QByteArray::number(std::llabs(value)).rightJustified(qsizetype(field.room - 1), '0');
    putText(record, field, (value < 0 ? "-" : "+") + digits);
}

void putUnsigned(QByteArray &record, Field field, quint64 value, quint64 limit)
{
    putText(record, field, QByteArray::number(std::min(value, limit)));
}

// low and high are the extreme values whose text still fits: for a room of 6 and 2 decimals,
// "-99.99" and "999.99" both take six characters, the minus costing one digit.
void putDecimal(QByteArray &record, Field field, double value, int decimals, double low, double high)
{
    putText(record, field, QByteArray::number(finiteClamped(value, low, high), 'f', decimals));
}

// With 1000 units per second the duration is in milliseconds. The payload comes to 100 bytes, the
// fixed size of a version 0 movie header.
QByteArray movieHeader(quint32 durationMs)
{
    QByteArray payload;
    for (quint32 value : { 0u, 0u, 0u, 1000u, durationMs, 0x00010000u })
        appendBE32(payload, value); // version/flags, creation, modification, timescale, duration, rate
    payload.append(char(0x01)).append(char(0x00)); // volume 1.0
    payload.append(10, '\0');
    for (quint32 value : { 0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u })
        appendBE32(payload, value); // unity matrix
    payload.append(24, '\0');
    appendBE32(payload, 1); // next track id
    return box("mvhd", payload);
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

struct Span
{
    qint64 begin;
    qint64 end;
};

// Size of the box at pos within span, 0 when it is not a well-formed box there.
qint64 boxSizeAt(const QByteArray &data, qint64 pos, Span span, qint64 *headerSize)
{
    if (span.end - pos < 8)
        return 0;
    qint64 size = be32At(data, pos);
    *headerSize = 8;
    // Size 1 means a 64-bit size follows the type, and size 0 means the box runs to the end of its
    // parent.
    if (size == 1) {
        if (span.end - pos < 16)
            return 0;
        size = qint64(be64At(data, pos + 8));
        *headerSize = 16;
    } else if (size == 0) {
        size = span.end - pos;
    }
    // Also catches a 64-bit size that turned negative in the cast. A result of at least 8 is what
    // keeps the loop in shiftChunkOffsets() moving forward.
    if (size < *headerSize || size > span.end - pos)
        return 0;
    return size;
}

// Adds delta to every chunk offset at or after from, in the stco and co64 boxes below span.
bool shiftChunkOffsets(QByteArray &data, Span span, quint64 from, quint64 delta, QString *error)
{
    static const char *const kContainers[] = { "trak", "mdia", "minf", "stbl", "edts" };
    // The walk changes offset values but no sizes, so positions stay valid while data is edited.
    // After a failure data may be half changed, and the caller has to drop it.
    for (qint64 pos = span.begin; pos < span.end;) {
        qint64 header = 0;
        const qint64 size = boxSizeAt(data, pos, span, &header);
        if (size == 0)
            return fail(error, QStringLiteral("malformed box inside moov"));
        const QByteArray type = data.mid(pos, 8).mid(4);
        const Span inner { pos + header, pos + size };
        bool ok = true;
        if (std::any_of(std::begin(kContainers), std::end(kContainers),
                [&](const char *name) { return type == name; })) {
            ok = shiftChunkOffsets(data, inner, from, delta, error);
        } else if (type == "stco" || type == "co64") {
            const int width = type == "stco" ? 4 : 8;
            if (inner.end - inner.begin < 8)
                return fail(error, QStringLiteral("short chunk offset box"));
            const quint64 count = be32At(data, inner.begin + 4);
            // Compared by division, so a huge count cannot overflow; once it passes, each entry
            // read below lies inside the box.
            if (count > quint64(inner.end - inner.begin - 8) / quint64(width))
                return fail(error, QStringLiteral("chunk offset table larger than its box"));
            for (quint64 i = 0; i < count; ++i) {
                const qint64 at = inner.begin + 8 + qint64(i) * width;
                const quint64 value = width == 4 ? be32At(data, at) : be64At(data, at);
                if (value < from)
                    continue;
                // The sum is 64-bit, so a result past the 32-bit limit shows here instead of
                // wrapping.
                if (width == 4 && value + delta > 0xffffffffu)
                    return fail(error, QStringLiteral("chunk offset does not fit 32 bits after insertion"));
                if (width == 4)
                    putBE32(data, at, quint32(value + delta));
                else
                    putBE64(data, at, value + delta);
            }
        }
        if (!ok)
            return false;
        pos += size;
    }
    return true;
}

} // namespace

QByteArray formatTelemetryRecord(const TelemetrySample &sample)
{
    using namespace telemetryrecord;
    QByteArray record(qsizetype(kSize), ' ');
    std::memcpy(record.data(), kSignature, 3);
    const QByteArray stamp = sample.stamp.left(qsizetype(kStampRoom));
    std::memcpy(record.data() + kStampOffset, stamp.constData(), size_t(stamp.size()));
    putSigned(record, kX, sample.X);
    putSigned(record, kY, sample.Y);
    putSigned(record, kZ, sample.Z);
    putSigned(record, kT, sample.T);
    putUnsigned(record, kSatellites, sample.satellites, 999);
    putDecimal(record, kHdop, sample.hdop, 2, -99.99, 999.99);
    putUnsigned(record, kUnit, sample.unit, 99);
    putDecimal(record, kSpeed, sample.speed, 1, -999.9, 9999.9);
    putDecimal(record, kLatitude, sample.latitude, 4, -99999.9999, 999999.9999);
    record[qsizetype(kNS)] = sample.NS;
    record[qsizetype(kNS + 1)] = ',';
    putDecimal(record, kLongitude, sample.longitude, 4, -999999.9999, 9999999.9999);
    record[qsizetype(kEW)] = sample.EW;
    record[qsizetype(kSize - 2)] = '\r';
    record[qsizetype(kSize - 1)] = '\n';
    return record;
}

TelemetryLayout telemetryBoxes(const QVector<TelemetrySample> &samples, quint32 fileOffset)
{
    QVector<QByteArray> records;
    records.reserve(samples.size());
    for (const TelemetrySample &sample : samples)
        records.append(formatTelemetryRecord(sample));
    return telemetryBoxes(records, fileOffset);
}

TelemetryLayout telemetryBoxes(const QVector<QByteArray> &recordList, quint32 fileOffset, quint32 padding)
{
    // The nesting the reader walks: container / skip 1, enter the 2nd / skip 3, enter the 4th /
    // skip 1, then the table. The records sit in the third skipped box.
    const quint32 n = quint32(recordList.size());
    // The 72 bytes before the first record: tvtk header 8, tvhd 16, tvtr header 8, tvth 16, tvmh
    // 16, tvrd header 8. A change to the boxes in front of the records must change this number
    // too.
    const quint32 recordsAt = fileOffset + 72;
    // Each record is cut or padded to 111 bytes, since the offsets below are computed from the
    // index: with fileOffset 140 the records start at 212, 323, 434.
    QByteArray records;
    for (const QByteArray &record : recordList)
        records.append(record.leftJustified(qsizetype(telemetryrecord::kSize), ' ', true));

    QByteArray table;
    appendBE32(table, 0);
    appendBE32(table, n);
    for (quint32 i = 0; i < n; ++i) {
        for (quint32 value : { recordsAt + quint32(telemetryrecord::kSize) * i,
                 quint32(telemetryrecord::kSize), i * 1000, 0u })
            appendBE32(table, value);
    }
    table.append(16, '\0'); // offset 0 points at "ftyp": ends the walk

    const QByteArray info = headerBox("tvnh", 0) + box("tvtb", table);
    const QByteArray track
        = headerBox("tvth", 1) + headerBox("tvmh", 1000) + box("tvrd", records) + box("tvnf", info);
    TelemetryLayout layout;
    layout.bytes
        = box("tvtk", headerBox("tvhd", n) + box("tvtr", track) + QByteArray(qsizetype(padding), '\0'));
    for (quint32 i = 0; i < n; ++i)
        layout.recordOffsets.append(recordsAt + quint32(telemetryrecord::kSize) * i);
    // Past the records come the tvnf header (8) and tvnh (16), then tvtb.
    layout.tableOffset = recordsAt + quint32(records.size()) + 8 + 16;
    return layout;
}

TelemetryLayout telemetryFile(const QVector<TelemetrySample> &samples)
{
    QByteArray ftyp;
    ftyp.append("isom", 4);
    appendBE32(ftyp, 0x200);
    ftyp.append("isommp41", 8);
    const QByteArray head = box("ftyp", ftyp);
    const QByteArray mvhd = movieHeader(quint32(samples.size()) * 1000);
    // The boxes follow ftyp (24 bytes), the moov header (8) and mvhd (108), so they begin at 140.
    // Their offsets already count from the file start and stay right when bytes is wrapped below.
    TelemetryLayout layout = telemetryBoxes(samples, quint32(head.size() + 8 + mvhd.size()));
    layout.bytes = head + box("moov", mvhd + layout.bytes);
    return layout;
}

bool writeTelemetryFile(const QString &path, const QVector<TelemetrySample> &samples, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    file.write(telemetryFile(samples).bytes);
    // QSaveFile remembers a failed write and makes commit() fail, which leaves an existing file as
    // it was.
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

bool injectTelemetry(const QString &mp4Path, const QVector<TelemetrySample> &samples, QString *error)
{
    QFile in(mp4Path);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in.errorString());
    if (in.size() > qint64(0xffffffffu))
        return fail(error, QStringLiteral("file too large for 32-bit offsets"));
    QByteArray data = in.readAll();
    in.close();

    const Span whole { 0, data.size() };
    qint64 header = 0;
    const qint64 ftypSize = boxSizeAt(data, 0, whole, &header);
    if (ftypSize < 12 || data.mid(4, 4) != "ftyp" || data.mid(8, 4) != "isom")
        return fail(error, QStringLiteral("not an MP4 beginning with an \"ftyp\" box of brand \"isom\""));
    const qint64 moovAt = ftypSize;
    const qint64 moovSize = boxSizeAt(data, moovAt, whole, &header);
    // Only an 8-byte header is accepted because the new size is later written into its 32-bit
    // field.
    if (moovSize == 0 || header != 8 || data.mid(moovAt + 4, 4) != "moov")
        return fail(
            error, QStringLiteral("\"moov\" does not follow \"ftyp\" (make it with -movflags +faststart)"));
    const Span moovInner { moovAt + 8, moovAt + moovSize };
    const qint64 firstChild = boxSizeAt(data, moovInner.begin, moovInner, &header);
    if (firstChild == 0)
        return fail(error, QStringLiteral("empty \"moov\""));
    // Behind the first child, so that the telemetry becomes the second one.
    const qint64 insertAt = moovInner.begin + firstChild;

    const TelemetryLayout layout = telemetryBoxes(samples, quint32(insertAt));
    const quint64 delta = quint64(layout.bytes.size());
    if (quint64(moovSize) + delta > 0xffffffffu || quint64(data.size()) + delta > 0xffffffffu)
        return fail(error, QStringLiteral("file too large for 32-bit offsets"));
    // Has to run before the insertion: moovInner and the offsets still describe the old layout.
    // Offsets at or past insertAt grow by delta, so a chunk at 5000 moves to 6000 when 1000 bytes
    // are added.
    if (!shiftChunkOffsets(data, moovInner, quint64(insertAt), delta, error))
        return false;
    putBE32(data, moovAt, quint32(quint64(moovSize) + delta));
    data.insert(insertAt, layout.bytes);

    QSaveFile out(mp4Path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    out.write(data);
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}
