// Reading the telemetry of a one-hour recording (3600 samples spread through a sparse 1.5 GB file)
// against a bare loop doing the same table and record reads with pread.
#include "TRVBlackBoxData.h"
#include "TelemetryWriter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Measures TRVBlackBoxData against a plain pread loop over one generated file, which hourFile
// builds on its first call and both benchmarks then share. The records lie far apart, and the
// table is patched to point at them, so each sample costs a table read and a record read at a
// distant offset. The path and the table position travel in HourFile, whose temporary directory
// lives until the process ends.
constexpr int kSamples = 3600;
constexpr qint64 kFileSize = 1536ll << 20;

struct HourFile
{
    QTemporaryDir dir;
    QByteArray path;
    quint32 tableBase = 0;
};

HourFile &hourFile()
{
    static HourFile file = [] {
        HourFile f;
        f.path = QFile::encodeName(f.dir.filePath(QStringLiteral("alwa_20240517_080000_F.mp4")));
        QVector<TelemetrySample> samples(kSamples);
        TelemetryLayout layout = telemetryFile(samples);
        QFile out(QFile::decodeName(f.path));
        if (!out.open(QIODevice::WriteOnly))
            std::abort();
        // The first 1 MiB is kept for the header and table. The step is 447101 bytes, so the last
        // record starts at 1610165075, inside the file and within a 32-bit offset.
        const quint64 step = quint64(kFileSize - (1 << 20)) / kSamples;
        for (int i = 0; i < kSamples; ++i) {
            const quint32 at = quint32((1 << 20) + step * quint64(i));
            const quint32 entry = layout.tableOffset + 16 + 16 * quint32(i);
            // Offsets are stored high byte first: 1048576, or 0x00100000, becomes 00 10 00 00.
            for (int b = 0; b < 4; ++b)
                layout.bytes[entry + b] = char(at >> (24 - 8 * b));
            out.seek(at);
            out.write(formatTelemetryRecord(samples.at(i)));
        }
        // The patched start of the file is written last. It must stay under 1 MiB or it would
        // overwrite the first record.
        out.seek(0);
        out.write(layout.bytes);
        out.resize(kFileSize);
        f.tableBase = layout.tableOffset + 16;
        return f;
    }();
    return file;
}

void BM_TelemetryReader(benchmark::State &state)
{
    HourFile &file = hourFile();
    TRVBlackBoxData data;
    for (auto _ : state) {
        data.ExtractStreamInformation(file.path.constData());
        // The same object is read into again each time, so an exact match also shows that samples
        // do not pile up.
        if (data.count() != size_t(kSamples))
            state.SkipWithError("wrong sample count");
        benchmark::DoNotOptimize(data.gSensors().data());
    }
}

void BM_BarePreadLoop(benchmark::State &state)
{
    HourFile &file = hourFile();
    for (auto _ : state) {
        const int fd = ::open(file.path.constData(), O_RDONLY | O_CLOEXEC);
        int found = 0;
        // Goes one entry beyond the last sample, so looking for the end of the table is paid for
        // too.
        for (int i = 0; i <= kSamples; ++i) {
            unsigned char entry[4];
            char record[111];
            if (::pread(fd, entry, 4, off_t(file.tableBase + 16u * quint32(i))) != 4)
                break;
            const quint32 at
                = quint32(entry[0]) << 24 | quint32(entry[1]) << 16 | quint32(entry[2]) << 8 | entry[3];
            if (::pread(fd, record, sizeof record, off_t(at)) != off_t(sizeof record)
                || std::memcmp(record, "GPS", 3) != 0)
                break;
            ++found;
        }
        ::close(fd);
        benchmark::DoNotOptimize(found);
    }
}

} // namespace

BENCHMARK(BM_TelemetryReader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePreadLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
