#include "TRVFileTelemetrySource.h"

#include "FileRead.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The walk's offsets are 32-bit: a record starts below 4 GiB and is 111 bytes long, so nothing
// beyond this is ever read, however large the file.
constexpr std::uint64_t kReachable = (std::uint64_t(1) << 32) + 4096;

// The copy under way on this thread, or null. Set only around a copy from a mapping.
// Volatile, with signal fences around the copy: the compiler must neither drop nor move the
// stores, since only the signal handler reads them.
thread_local sigjmp_buf *volatile t_copyGuard = nullptr;
struct sigaction g_previousBusAction;

void onBusError(int signal, siginfo_t *info, void *context)
{
    if (t_copyGuard)
        siglongjmp(*t_copyGuard, 1);
    // Not a copy of ours: as if this handler were not there.
    if (g_previousBusAction.sa_flags & SA_SIGINFO) {
        if (g_previousBusAction.sa_sigaction) {
            g_previousBusAction.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previousBusAction.sa_handler != SIG_DFL && g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(signal);
        return;
    }
    // The default action: put it back; the faulting instruction runs again and gets it.
    ::sigaction(SIGBUS, &g_previousBusAction, nullptr);
}

void installBusHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = onBusError;
        // SA_NODEFER: leaving the handler by siglongjmp without restoring the mask (which would
        // cost a system call per read) must not leave the signal blocked.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

} // namespace

TRVFileTelemetrySource::TRVFileTelemetrySource(const char *path)
{
    if (!path)
        return;
    // Non-blocking so that a FIFO cannot stall the open; only regular files are read.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_open = true;
    m_size = std::uint64_t(info.st_size);
    const std::uint64_t reachable = m_size < kReachable ? m_size : kReachable;
    if (reachable > 0) {
        void *data = ::mmap(nullptr, std::size_t(reachable), PROT_READ, MAP_SHARED, fd, 0);
        if (data != MAP_FAILED) {
            installBusHandler();
            m_data = static_cast<const unsigned char *>(data);
            m_mapped = std::size_t(reachable);
        }
    }
    m_fd = fd; // read by position where the file system cannot map
}

TRVFileTelemetrySource::~TRVFileTelemetrySource()
{
    if (m_data)
        ::munmap(const_cast<unsigned char *>(m_data), m_mapped);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TRVFileTelemetrySource::readAt(std::uint64_t offset, void *buffer, std::size_t size)
{
    if (!m_data)
        return m_fd >= 0 && readByPosition(offset, buffer, size);
    if (offset > m_mapped || size > m_mapped - offset)
        return false;
    sigjmp_buf guard;
    sigjmp_buf *const outer = t_copyGuard;
    if (sigsetjmp(guard, 0) != 0) {
        t_copyGuard = outer;
        return false;
    }
    t_copyGuard = &guard;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(buffer, m_data + offset, size);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_copyGuard = outer;
    return true;
}

bool TRVFileTelemetrySource::readByPosition(std::uint64_t offset, void *buffer, std::size_t size)
{
    return readFullyAt(m_fd, offset, buffer, size);
}
