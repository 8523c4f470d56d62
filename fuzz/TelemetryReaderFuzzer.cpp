// libFuzzer target: the telemetry walk over arbitrary bytes, from memory and from a mapped file
// holding the same bytes; both must read the same samples.
#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "TRVFileTelemetrySource.h"
#include "TRVMemoryTelemetrySource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The descriptor is static, so one memory file is made on the first call and reused for every
// input.
int fileOfInput()
{
    static const int fd = memfd_create("telemetry-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    return fd;
}

// Doubles are compared by their bytes: == would call two identical NaNs different and would let
// 0.0 pass for -0.0. The counts are compared first so that one index fits both stores.
bool sameSamples(const TRVBlackBoxData &a, const TRVBlackBoxData &b)
{
    if (a.count() != b.count())
        return false;
    for (std::size_t i = 0; i < a.count(); ++i) {
        const auto ga = a.gSensorData()[i].data(), gb = b.gSensorData()[i].data();
        const auto pa = a.gpsData()[i].data(), pb = b.gpsData()[i].data();
        if (std::memcmp(&ga, &gb, sizeof ga) != 0
            || std::memcmp(&pa.Latitude, &pb.Latitude, sizeof(double)) != 0
            || std::memcmp(&pa.Longitude, &pb.Longitude, sizeof(double)) != 0
            || std::memcmp(&pa.HDOP, &pb.HDOP, sizeof(double)) != 0
            || std::memcmp(&pa.SpeedOverGround, &pb.SpeedOverGround, sizeof(double)) != 0 || pa.NS != pb.NS
            || pa.EW != pb.EW || pa.unit != pb.unit || pa.SatelliteUsedCount != pb.SatelliteUsedCount)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TRVMemoryTelemetrySource source(data, size);
    TRVBlackBoxData store;
    const auto fromMemory = store.readFromSource(source);
    // The lists run in parallel and sameSamples() reads two of them with one index, so unequal
    // lengths count as a failure.
    if (store.gSensors().size() != store.gpsData().size()
        || store.gSensorData().size() != store.gpsData().size())
        std::abort();
    if (store.count() > TRVBlackBoxData::kMaxSamples)
        std::abort();
    // Runs the degree conversion on whatever values the arbitrary bytes produced.
    double sum = 0;
    for (const TRVAviGpsData &gps : store.gpsData())
        sum += nmeaToDegrees(gps.data().Latitude) + nmeaToDegrees(gps.data().Longitude);

    const int fd = fileOfInput();
    // Emptying the file first removes the tail of a longer earlier input: 10 bytes written after
    // 100 would otherwise leave 90 old ones. An empty input needs no write.
    if (ftruncate(fd, 0) != 0 || (size > 0 && pwrite(fd, data, size, 0) != ssize_t(size)))
        std::abort();
    char path[64];
    // The memory file has no name in any folder, so this path lets the reader open it like an
    // ordinary file.
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    TRVBlackBoxData mapped;
    if (mapped.readStreamInformation(path) != fromMemory || !sameSamples(store, mapped))
        std::abort();
    // Both branches return 0; the comparison only makes use of sum.
    return sum == 12345.678 ? 0 : 0;
}
