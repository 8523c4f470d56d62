#pragma once

#include <QString>

#include <cstdint>

// Room for the longest size text ("1023 B", "1.0 MB", "16 EB") and its terminating zero.
constexpr int kByteSizeBufferSize = 7;

// Writes the size in 1024-based units with at most 6 characters ("0 B", "1.5 kB", "15 GB").
void formatByteSize(char out[kByteSizeBufferSize], std::uint64_t bytes);

// formatByteSize as a string.
QString byteSizeString(std::uint64_t bytes);
