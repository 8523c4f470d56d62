#pragma once

#include <cstdint>

// One raw G-sensor sample of the telemetry track: X, Y, Z in 1/256 g and a fourth value T.
class TRVAviGSensorData
{
public:
    struct Record
    {
        std::int32_t X = 0;
        std::int32_t Y = 0;
        std::int32_t Z = 0;
        std::int32_t T = 0;
    };

    TRVAviGSensorData() = default;
    explicit TRVAviGSensorData(const Record &record)
        : m_data(record)
    { }
    static TRVAviGSensorData aviGSensorDataWithData(const Record *record);

    Record data() const { return m_data; }
    const Record &record() const { return m_data; }

private:
    Record m_data;
};
