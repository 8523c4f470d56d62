// libFuzzer target: the repair's reader over arbitrary bytes, as the media data of a damaged
// recording (walked with a real reference's configuration) and as a recording whose index is read.
#include "MdatWalk.h"
#include "RepairReference.h"
#include "TRVMemoryTelemetrySource.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::optional<RepairReference> g_reference;
QString g_scratch;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *reference = std::getenv("TORVA_FUZZ_REFERENCE");
    if (reference)
        g_reference = readRepairReference(QString::fromLocal8Bit(reference));
    if (!g_reference) {
        std::fprintf(
            stderr, "TORVA_FUZZ_REFERENCE must name a healthy H.264 MP4 (fuzz/run-repair.sh makes one)\n");
        std::abort();
    }
    const char *scratch = std::getenv("TORVA_FUZZ_SCRATCH");
    g_scratch = QString::fromLocal8Bit(scratch ? scratch : "/tmp/torva-fuzz-repair.mp4");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TRVMemoryTelemetrySource source(data, size);
    MdatWalk walk(source, 0, size, *g_reference);
    const WalkResult result = walk.run();
    std::uint64_t last = 0;
    for (const WalkSample &sample : result.samples) {
        // Every sample lies inside the input, after the one before it.
        if (sample.size == 0 || sample.offset < last || sample.offset + sample.size > size)
            std::abort();
        last = sample.offset + sample.size;
    }
    if (result.samples.size() > MdatWalk::kMaxSamples || result.telemetry.size() > MdatWalk::kMaxRecords)
        std::abort();

    QFile file(g_scratch);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size)) {
        file.close();
        const std::optional<RepairReference> read = readRepairReference(g_scratch);
        if (read && read->nalLengthSize > 4)
            std::abort();
    }
    return 0;
}
