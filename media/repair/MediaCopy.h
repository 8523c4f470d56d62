#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

// Copies pieces of one open file into another on a thread of its own while they are still being
// found: in the kernel where it can (copy_file_range on one file system, splice across two),
// through a buffer where it cannot. Each piece lands right after the one before it, from a given
// offset of the output on. The output's writes are started to the disk as the copy goes, so that
// the final sync has little left to wait for.
class MediaCopy
{
public:
    // Told, on the thread that waits, how many bytes are copied so far; false stops the copy.
    using Tick = std::function<bool(std::uint64_t copied)>;

    MediaCopy(int from, int to, std::uint64_t outputAt);
    ~MediaCopy(); // stops the copy and waits for its thread
    MediaCopy(const MediaCopy &) = delete;
    MediaCopy &operator=(const MediaCopy &) = delete;

    // The next piece of the input; pieces that touch are copied as one.
    void add(std::uint64_t offset, std::uint64_t size);
    // No more pieces come.
    void finish();
    // Until all is copied (true), the copy fails or tick says stop (false). Tick is called at least
    // once, the last time with all copied.
    bool wait(const Tick &tick);
    void stop();
    bool failed() const;
    int error() const; // errno of the failure, 0 when it was stopped

private:
    struct Piece
    {
        std::uint64_t offset;
        std::uint64_t size;
    };

    void run();
    bool copy(std::uint64_t from, std::uint64_t at, std::uint64_t size);
    bool copyPart(std::uint64_t from, std::uint64_t at, std::size_t size);
    ssize_t splicePart(std::uint64_t from, std::uint64_t at, std::size_t size);
    void handOver(bool all);

    enum class Way { Kernel, Splice, Buffer };

    const int m_from;
    const int m_to;
    std::uint64_t m_outputAt; // where the next piece lands (copy thread)
    Way m_way = Way::Kernel;
    std::uint64_t m_startedUpTo = 0; // output written back so far (copy thread)
    int m_pipe[2] = { -1, -1 }; // for splice (copy thread)

    Piece m_open { 0, 0 }; // merged on the adding side, handed over when large enough
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_pieces;
    std::uint64_t m_copied = 0;
    bool m_finished = false;
    bool m_stopping = false;
    bool m_done = false;
    bool m_failed = false;
    int m_error = 0;
    std::thread m_thread;
};
