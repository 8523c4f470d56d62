#include "MediaCopy.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A piece is handed to the copy once this large (or at a gap): few, large kernel copies.
constexpr std::uint64_t kHandOver = 1u << 20;
// What one call copies: the unit of progress and of stopping.
constexpr std::size_t kPart = 4u << 20;
constexpr std::size_t kBuffer = 1u << 20;
// The pipe the kernel moves pages through between two file systems: fewer, larger moves.
constexpr int kPipeSize = 1 << 20;

// The kernel cannot copy between these two files by this way; another way may.
bool otherWay(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

} // namespace

MediaCopy::MediaCopy(int from, int to, std::uint64_t outputAt)
    : m_from(from)
    , m_to(to)
    , m_outputAt(outputAt)
    , m_startedUpTo(outputAt)
{
    m_thread = std::thread([this] { run(); });
}

MediaCopy::~MediaCopy()
{
    stop();
    m_thread.join();
    for (const int end : m_pipe) {
        if (end >= 0)
            ::close(end);
    }
}

void MediaCopy::add(std::uint64_t offset, std::uint64_t size)
{
    if (m_open.size > 0 && m_open.offset + m_open.size == offset) {
        m_open.size += size;
    } else {
        handOver(true);
        m_open = { offset, size };
    }
    handOver(false);
}

void MediaCopy::handOver(bool all)
{
    if (m_open.size == 0 || (!all && m_open.size < kHandOver))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces.push_back(m_open);
    }
    m_changed.notify_all();
    m_open = { 0, 0 };
}

void MediaCopy::finish()
{
    handOver(true);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool MediaCopy::wait(const Tick &tick)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    std::uint64_t told = 0;
    bool first = true;
    for (;;) {
        m_changed.wait(lock, [&] { return m_done || m_copied != told || first; });
        first = false;
        told = m_copied;
        const bool done = m_done;
        lock.unlock();
        if (tick && !tick(told)) {
            stop();
            return false;
        }
        lock.lock();
        if (done)
            return !m_failed && !m_stopping;
    }
}

void MediaCopy::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

bool MediaCopy::failed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

int MediaCopy::error() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void MediaCopy::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_finished || !m_pieces.empty(); });
        if (m_stopping || m_pieces.empty())
            break;
        const Piece piece = m_pieces.front();
        m_pieces.pop_front();
        lock.unlock();
        const bool copied = copy(piece.offset, m_outputAt, piece.size);
        lock.lock();
        if (!copied)
            break;
        m_outputAt += piece.size;
    }
    m_done = true;
    lock.unlock();
    m_changed.notify_all();
}

// Part by part, each counted and each a chance to stop.
bool MediaCopy::copy(std::uint64_t from, std::uint64_t at, std::uint64_t size)
{
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t part = std::size_t(std::min<std::uint64_t>(kPart, size - done));
        if (!copyPart(from + done, at + done, part))
            return false;
        done += part;
        // Starts writing the copied part to the disk now; the sync at the end then waits for little.
        // Only a hint: where the file system has no such thing it does nothing.
        const std::uint64_t upTo = at + done;
        ::sync_file_range(m_to, off_t(m_startedUpTo), off_t(upTo - m_startedUpTo), SYNC_FILE_RANGE_WRITE);
        m_startedUpTo = upTo;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_copied += part;
            if (m_stopping)
                return false;
        }
        m_changed.notify_all();
    }
    return true;
}

bool MediaCopy::copyPart(std::uint64_t from, std::uint64_t at, std::size_t size)
{
    std::vector<char> buffer;
    while (size > 0) {
        ssize_t n = 0;
        if (m_way == Way::Kernel) {
            loff_t in = loff_t(from);
            loff_t out = loff_t(at);
            n = ::copy_file_range(m_from, &in, m_to, &out, size, 0);
            if (n < 0 && otherWay(errno)) {
                m_way = Way::Splice;
                continue;
            }
        } else if (m_way == Way::Splice) {
            n = splicePart(from, at, size);
            if (n < 0 && otherWay(errno)) {
                m_way = Way::Buffer;
                continue;
            }
        } else {
            buffer.resize(kBuffer);
            n = ::pread(m_from, buffer.data(), std::min(size, buffer.size()), off_t(from));
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = ::pwrite(m_to, buffer.data() + written, std::size_t(n - written),
                    off_t(at + std::uint64_t(written)));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    n = w < 0 ? -1 : 0;
                    break;
                }
                written += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Nothing more to read: the input got shorter while it was copied.
            const int error = n < 0 ? errno : EIO;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failed = true;
            m_error = error;
            return false;
        }
        from += std::uint64_t(n);
        at += std::uint64_t(n);
        size -= std::size_t(n);
    }
    return true;
}

// Up to size bytes moved through the pipe: into it from the input, then all of it into the output.
// Where a file system takes no part in this, the caller copies the same bytes again another way
// (what is left in the pipe is never read).
ssize_t MediaCopy::splicePart(std::uint64_t from, std::uint64_t at, std::size_t size)
{
    if (m_pipe[0] < 0) {
        if (::pipe2(m_pipe, O_CLOEXEC) != 0) {
            errno = ENOSYS;
            return -1;
        }
        ::fcntl(m_pipe[1], F_SETPIPE_SZ, kPipeSize); // a smaller pipe only takes more moves
    }
    loff_t in = loff_t(from);
    const ssize_t moved = ::splice(m_from, &in, m_pipe[1], nullptr, size, SPLICE_F_MOVE);
    if (moved <= 0)
        return moved;
    loff_t out = loff_t(at);
    for (ssize_t left = moved; left > 0;) {
        const ssize_t n = ::splice(m_pipe[0], nullptr, m_to, &out, std::size_t(left), SPLICE_F_MOVE);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? -1 : 0;
        left -= n;
    }
    return moved;
}
