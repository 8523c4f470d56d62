#pragma once

#include "TRVTelemetrySource.h"

// A regular file read by position (pread): only the bytes asked for are read, nothing is buffered.
class TRVFileTelemetrySource : public TRVTelemetrySource
{
public:
    explicit TRVFileTelemetrySource(const char *path);
    ~TRVFileTelemetrySource() override;
    TRVFileTelemetrySource(const TRVFileTelemetrySource &) = delete;
    TRVFileTelemetrySource &operator=(const TRVFileTelemetrySource &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    std::uint64_t size() const { return m_size; } // at opening
    bool readAt(std::uint64_t offset, void *buffer, std::size_t size) override;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};
