#pragma once

#include <cstddef>

// Byte layout of one 111-byte telemetry record. Numeric fields are text; each field's room runs to
// the start of the next field read.
namespace telemetryrecord {

constexpr std::size_t kSize = 111;
constexpr char kSignature[] = "GPS";

struct Field
{
    std::size_t offset;
    std::size_t room;
};

constexpr Field kX { 30, 5 };
constexpr Field kY { 35, 5 };
constexpr Field kZ { 40, 5 };
constexpr Field kT { 45, 7 };
constexpr Field kSatellites { 52, 3 };
constexpr Field kHdop { 55, 6 };
constexpr Field kUnit { 61, 2 };
constexpr Field kSpeed { 63, 6 };
constexpr Field kLatitude { 69, 11 };
constexpr std::size_t kNS = 80;
constexpr Field kLongitude { 82, 12 };
constexpr std::size_t kEW = 94;

constexpr std::size_t kStampOffset = 3; // free text up to the X field
constexpr std::size_t kStampRoom = 27;

} // namespace telemetryrecord
