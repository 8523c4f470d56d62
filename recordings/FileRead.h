#pragma once

#include <cstddef>
#include <cstdint>

// Reads size bytes at offset, through short reads and interruptions; false at the end of the file
// or on an error.
bool readFullyAt(int fd, std::uint64_t offset, void *buffer, std::size_t size);
