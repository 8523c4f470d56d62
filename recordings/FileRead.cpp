/*
 * Loops over positional reads until the whole range has arrived, leaving the descriptor's own file
 * position unchanged.
 */
#include "FileRead.h"

#include <cerrno>

#include <sys/types.h>
#include <unistd.h>

bool readFullyAt(int fd, std::uint64_t offset, void *buffer, std::size_t size)
{
    auto *out = static_cast<char *>(buffer);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, out + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file fails too, even with part of the buffer filled.
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}
