// libFuzzer target: the telemetry walk over arbitrary bytes.
#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "TRVMemoryTelemetrySource.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TRVMemoryTelemetrySource source(data, size);
    TRVBlackBoxData store;
    store.readFromSource(source);
    if (store.gSensors().size() != store.gpsData().size() || store.gSensorData().size() != store.gpsData().size())
        std::abort();
    if (store.count() > TRVBlackBoxData::kMaxSamples)
        std::abort();
    double sum = 0;
    for (const TRVAviGpsData &gps : store.gpsData())
        sum += nmeaToDegrees(gps.data().Latitude) + nmeaToDegrees(gps.data().Longitude);
    return sum == 12345.678 ? 0 : 0;
}
