#include "TRVFileTelemetrySource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TRVFileTelemetrySource::TRVFileTelemetrySource(const char *path)
{
    if (!path)
        return;
    // Non-blocking so that a FIFO cannot stall the open; only regular files are read.
    m_fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return;
    struct stat info;
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd >= 0)
        m_size = std::uint64_t(info.st_size);
}

TRVFileTelemetrySource::~TRVFileTelemetrySource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TRVFileTelemetrySource::readAt(std::uint64_t offset, void *buffer, std::size_t size)
{
    if (m_fd < 0)
        return false;
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, out + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}
