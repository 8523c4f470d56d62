// Writes the inputs of bench_tool.py:
//   tool_bench_fixture telemetry FILE SAMPLES   a telemetry file of SAMPLES varied samples
//   tool_bench_fixture tree DIR                 15000 recordings in 150 folders plus 5000 other files
#include "TelemetryWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// Readings exactly halfway at four decimals (n/256 with n % 16 == 8) are rounded differently by
// printf (to even) and by the tool (away from zero); the peer's text is checked, so leave them out.
std::int32_t clearOfHalfway(std::int32_t value)
{
    // The remainder of a negative number is negative in C++, so 16 is added before the second %:
    // -248 gives -8, then 8, and becomes -247.
    return (value % 16 + 16) % 16 == 8 ? value + 1 : value;
}

int writeTelemetry(const QString &path, int count)
{
    QVector<TelemetrySample> samples;
    samples.reserve(count);
    for (int i = 0; i < count; ++i) {
        TelemetrySample s;
        // 37 and 511 share no factor, so X runs through all 511 values from -255 to 255 before
        // repeating, apart from the halfway ones that are moved.
        s.X = clearOfHalfway((i * 37) % 511 - 255);
        s.Y = clearOfHalfway((i * 53) % 511 - 255);
        s.Z = clearOfHalfway(256 + (i * 7) % 64 - 32);
        s.T = i;
        s.satellites = std::uint32_t(4 + i % 9);
        s.hdop = 0.8 + (i % 20) * 0.1;
        // Every 50th sample has the other unit and every 97th a southern latitude, starting with
        // sample 0, so even a short file takes both branches of a reader.
        s.unit = std::uint8_t(i % 50 == 0 ? 1 : 0);
        s.speed = (i % 1300) * 0.1;
        s.latitude = 3733.1234 + (i % 1000) * 0.0011;
        s.NS = i % 97 == 0 ? 'S' : 'N';
        s.longitude = 12659.5678 + (i % 1000) * 0.0013;
        s.EW = 'E';
        s.stamp = QByteArray("20230101000000");
        samples.append(s);
    }
    QString error;
    if (!writeTelemetryFile(path, samples, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// Reports failure to the caller instead of ending the process; writeTree turns it into exit code
// 1.
bool createEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Uses the same names and counts as createTree in bench/scan/ScanBench.cpp; changing only one of
// them would make their figures incomparable.
int writeTree(const QString &root)
{
    static const char *const kPrefixes[] = { "alwa", "motion", "event" };
    static const char *const kOtherSuffixes[] = { "jpg", "THM", "txt", "drv" };
    constexpr int kFolders = 150, kPerFolder = 100, kOther = 5000;
    int other = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
        const char *prefix = kPrefixes[folder % 3];
        const QString dir = root + QString::asprintf("/DCIM/%s/%03d", prefix, folder);
        if (!QDir().mkpath(dir))
            return 1;
        for (int i = 0; i < kPerFolder; ++i) {
            // The last recording, folder 149 and i 99, has number 14999 and is named
            // event_20231111_095939_R.MP4.
            const int minute = folder * kPerFolder + i;
            if (!createEmpty(dir
                    + QString::asprintf("/%s_2023%02d%02d_%02d%02d%02d_%c.MP4", prefix,
                        1 + minute / 1440 % 12, 1 + minute / 1440 % 28, minute / 60 % 24, minute % 60, i % 60,
                        i % 2 ? 'R' : 'F')))
                return 1;
        }
        // 33 files each, plus one more in the first 50 folders, add up to 5000.
        const int others = kOther / kFolders + (folder < kOther % kFolders ? 1 : 0);
        for (int i = 0; i < others; ++i, ++other) {
            if (!createEmpty(dir + QString::asprintf("/file_%05d.%s", other, kOtherSuffixes[other % 4])))
                return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The sizes count the program name. A SAMPLES that is not a number becomes 0 in toInt, which
    // asks for a file without samples. Exit code 2 marks wrong usage, 1 a failed write.
    if (args.size() == 4 && args.at(1) == QLatin1String("telemetry"))
        return writeTelemetry(args.at(2), args.at(3).toInt());
    if (args.size() == 3 && args.at(1) == QLatin1String("tree"))
        return writeTree(args.at(2));
    std::fprintf(stderr, "usage: tool_bench_fixture telemetry FILE SAMPLES | tree DIR\n");
    return 2;
}
