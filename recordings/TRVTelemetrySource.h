#pragma once

#include <cstddef>
#include <cstdint>

// Where the telemetry reader takes its bytes from: a file, or memory (tests, fuzzing).
class TRVTelemetrySource
{
public:
    virtual ~TRVTelemetrySource() = default;
    // Reads exactly size bytes at offset; false when fewer are there.
    virtual bool readAt(std::uint64_t offset, void *buffer, std::size_t size) = 0;
};
