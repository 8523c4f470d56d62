/*
 * Builds predictable samples and reads and writes big-endian numbers in byte arrays, so that tests
 * can patch box sizes and table entries. The number helpers test no range themselves: offset + 4
 * must lie within the array.
 */
#include "TelemetryTestFiles.h"

#include <QFile>

namespace telemetrytest {

TelemetrySample sample(int index)
{
    TelemetrySample s;
    s.X = 10 + index;
    s.Y = -20 - index;
    s.Z = 256 + index;
    s.T = 83000 + index;
    s.satellites = 9 + quint32(index % 3);
    s.hdop = 0.9;
    s.speed = 30.5 + index;
    s.latitude = 3733.9780 + index * 0.01;
    s.longitude = 12658.6740 + index * 0.01;
    s.stamp = ",20240517,083000,A,";
    return s;
}

QVector<TelemetrySample> samples(int count)
{
    QVector<TelemetrySample> out;
    for (int i = 0; i < count; ++i)
        out.append(sample(i));
    return out;
}

void putBE32(QByteArray &data, quint32 offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[qsizetype(offset) + i] = char(value >> (24 - 8 * i));
}

quint32 be32(const QByteArray &data, quint32 offset)
{
    // The bytes must be unsigned before widening: as a signed char, 0xff would become 0xffffffff
    // and spoil the higher bytes.
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData() + offset);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace telemetrytest
