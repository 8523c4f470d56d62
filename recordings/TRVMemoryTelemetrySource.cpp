/*
 * Copies ranges from caller-owned memory; the bounds test subtracts, so offset plus size cannot
 * overflow.
 */
#include "TRVMemoryTelemetrySource.h"

#include <cstring>

bool TRVMemoryTelemetrySource::readAt(std::uint64_t offset, void *buffer, std::size_t size)
{
    if (offset > m_size || size > m_size - offset)
        return false;
    std::memcpy(buffer, m_data + offset, size);
    m_bytesRead += size;
    return true;
}
