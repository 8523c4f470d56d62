#pragma once

#include <QByteArray>

#include <cstdint>

// One sample as the telemetry writer puts it into a record: raw G-sensor values in 1/256 g, the GPS
// fix in the camera's ddmm.mmmm form with hemisphere letters.
struct TelemetrySample
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Z = 256;
    std::int32_t T = 0;
    std::uint32_t satellites = 0;
    double hdop = 0.0;
    std::uint8_t unit = 0; // 1: mph
    double speed = 0.0;
    double latitude = 0.0; // ddmm.mmmm, no sign
    char NS = 'N';
    double longitude = 0.0; // dddmm.mmmm, no sign
    char EW = 'E';
    QByteArray stamp; // free text after the signature (up to 27 bytes), e.g. date and time
};
