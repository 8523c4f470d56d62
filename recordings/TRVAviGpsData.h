#pragma once

#include <cstdint>

// One GPS fix of the telemetry track, as the camera stores it: positions in ddmm.mmmm without a sign,
// the hemisphere in NS and EW.
class TRVAviGpsData
{
public:
    struct Record
    {
        double Latitude = 0.0;
        double Longitude = 0.0;
        double HDOP = 0.0;
        double SpeedOverGround = 0.0;
        char NS = 0;
        char EW = 0;
        std::uint32_t SatelliteUsedCount = 0;
        std::uint8_t unit = 0; // 1: mph, otherwise km/h
    };

    TRVAviGpsData() = default;
    explicit TRVAviGpsData(const Record &record)
        : m_data(record)
    { }
    static TRVAviGpsData aviGpsDataWithData(const Record *record);

    Record data() const { return m_data; }
    const Record &record() const { return m_data; }
    bool isMilesPerHour() const { return m_data.unit == 1; }

private:
    Record m_data;
};
