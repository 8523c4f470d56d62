#pragma once

#include "TRVTelemetrySource.h"

// Telemetry bytes already in memory (not copied; they must outlive the source).
class TRVMemoryTelemetrySource : public TRVTelemetrySource
{
public:
    TRVMemoryTelemetrySource(const void *data, std::size_t size)
        : m_data(static_cast<const unsigned char *>(data))
        , m_size(size)
    { }

    bool readAt(std::uint64_t offset, void *buffer, std::size_t size) override;
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    const unsigned char *m_data;
    std::size_t m_size;
    std::uint64_t m_bytesRead = 0;
};
