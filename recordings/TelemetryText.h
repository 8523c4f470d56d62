#pragma once

#include <cstddef>
#include <cstdint>

// Numbers written as text inside a telemetry record. Only the field's own room is looked at:
// white space skipped, an optional sign, then the longest number; no number gives 0.
std::int64_t parseTelemetryInteger(const char *field, std::size_t room);
double parseTelemetryDecimal(const char *field, std::size_t room);
