/*
 * Turns test samples into a telemetry file in memory and has the store read it back, so tests see
 * parsed values.
 */
#include "TelemetryStores.h"

#include "TRVMemoryTelemetrySource.h"
#include "TelemetryWriter.h"

void loadStore(TRVBlackBoxData &store, const QVector<TelemetrySample> &samples)
{
    const TelemetryLayout file = telemetryFile(samples);
    TRVMemoryTelemetrySource source(file.bytes.constData(), std::size_t(file.bytes.size()));
    store.readFromSource(source);
}

TelemetrySample fix(double latitude, char ns, double longitude, char ew, double speed, std::uint8_t unit)
{
    TelemetrySample sample;
    sample.latitude = latitude;
    sample.NS = ns;
    sample.longitude = longitude;
    sample.EW = ew;
    sample.speed = speed;
    sample.unit = unit;
    // The display tests expect these fixed values as the texts "0.9" and "7".
    sample.hdop = 0.9;
    sample.satellites = 7;
    return sample;
}
