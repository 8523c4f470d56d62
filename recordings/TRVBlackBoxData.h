#pragma once

#include "TRVAviGSensorData.h"
#include "TRVAviGpsData.h"
#include "TRVGSensor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TRVTelemetrySource;

// Telemetry store of the recording being played: the samples of the MP4's telemetry track, entry i
// of each array belonging to sample i. Not locked: one walk at a time, and nobody reads the arrays
// while it runs.
class TRVBlackBoxData
{
public:
    enum class ReadResult { Read, CannotOpen, NoTrack };

    // Upper bound on samples kept from one file (about twelve days at one sample a second), so a
    // crafted table cannot exhaust memory.
    static constexpr std::size_t kMaxSamples = std::size_t(1) << 20;

    TRVBlackBoxData() = default;

    void clear();

    // True when the record table was reached (even with no records); the arrays hold what was read.
    bool ExtractStreamInformation(const char *path);
    // Same walk, telling a file that cannot be opened from one without a telemetry track.
    ReadResult readStreamInformation(const char *path);
    // The walk over any byte source: Read or NoTrack.
    ReadResult readFromSource(TRVTelemetrySource &source);

    // Appends the reading in g of one raw record; the size is not checked.
    bool ParseGSensor(const TRVAviGSensorData::Record *record, std::size_t bufferSize);

    std::size_t count() const { return m_GSensors.size(); }
    const std::vector<TRVGSensor> &gSensors() const { return m_GSensors; }
    const std::vector<TRVAviGSensorData> &gSensorData() const { return m_vGSensorData; }
    const std::vector<TRVAviGpsData> &gpsData() const { return m_vGpsData; }

private:
    struct Table
    {
        std::uint32_t base = 0; // file offset of entry 0
        std::uint32_t limit = 0; // the table box's size field, the loop's limit
    };

    static bool walkToTable(TRVTelemetrySource &source, Table *table);
    void readSamples(TRVTelemetrySource &source, const Table &table);
    void appendRecord(const char *record);

    std::vector<TRVGSensor> m_GSensors;
    std::vector<TRVAviGSensorData> m_vGSensorData;
    std::vector<TRVAviGpsData> m_vGpsData;
};
