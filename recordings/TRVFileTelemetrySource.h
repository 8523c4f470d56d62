#pragma once

#include "TRVTelemetrySource.h"

// A regular file mapped once into memory: each read is a copy from the mapping, not a system call.
// A page the kernel cannot deliver (the file cut short or the card gone while reading) makes that
// read fail instead of ending the process.
class TRVFileTelemetrySource : public TRVTelemetrySource
{
public:
    explicit TRVFileTelemetrySource(const char *path);
    ~TRVFileTelemetrySource() override;
    TRVFileTelemetrySource(const TRVFileTelemetrySource &) = delete;
    TRVFileTelemetrySource &operator=(const TRVFileTelemetrySource &) = delete;

    bool isOpen() const { return m_open; }
    // The open file, for copies the kernel makes (it stays open beside the mapping).
    int descriptor() const { return m_fd; }
    std::uint64_t size() const { return m_size; } // at opening
    bool readAt(std::uint64_t offset, void *buffer, std::size_t size) override;

private:
    bool readByPosition(std::uint64_t offset, void *buffer, std::size_t size);

    int m_fd = -1;
    bool m_open = false;
    const unsigned char *m_data = nullptr;
    std::uint64_t m_size = 0;
    std::size_t m_mapped = 0;
};
