/*
 * Copies a file under a temporary name, proves the copy by reading it back, and then gives it its
 * final name. writeCopy hashes the source bytes while writing them and returns a WrittenCopy,
 * which owns the open descriptor and the temporary file. verifyCopy takes both over, flushes,
 * reads the target again and compares size and hash; copyVerified runs the two in a row. A good
 * copy stays under its temporary name until publishVerified renames it. publishVerified checks no
 * content itself, so it must come after a successful verification.
 */
#include "VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Large reads and writes, aligned for reads past the page cache.
constexpr std::size_t kChunk = std::size_t(4) << 20;
// Direct reads need an aligned buffer and an aligned length. kChunk is 1024 times this value,
// which also satisfies aligned_alloc's demand for a multiple of the alignment.
constexpr std::size_t kAlignment = 4096;
// How much is written before the disk is told to start on it.
constexpr qint64 kWritebackWindow = qint64(8) << 20;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes its descriptor at the end of the scope, which covers the many early returns below; -1
// means it holds none.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Passes the descriptor on: the caller must close it from here, and the destructor does
    // nothing.
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

class AlignedBuffer
{
public:
    explicit AlignedBuffer(std::size_t size)
        : m_data(static_cast<char *>(std::aligned_alloc(kAlignment, size)))
        , m_size(size)
    {
        if (!m_data)
            throw std::bad_alloc();
    }
    ~AlignedBuffer() { std::free(m_data); }
    AlignedBuffer(const AlignedBuffer &) = delete;
    AlignedBuffer &operator=(const AlignedBuffer &) = delete;
    char *data() { return m_data; }
    std::size_t size() const { return m_size; }

private:
    char *m_data;
    std::size_t m_size;
};

// Good for one digest: hex() finishes the context, so nothing may be added after it.
class Sha256
{
public:
    Sha256()
        : m_ctx(EVP_MD_CTX_new())
    {
        EVP_DigestInit_ex(m_ctx, EVP_sha256(), nullptr);
    }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    void add(const char *data, std::size_t size) { EVP_DigestUpdate(m_ctx, data, size); }
    QByteArray hex()
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_ctx, digest, &length);
        return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
    }

private:
    EVP_MD_CTX *m_ctx;
};

// Repeats a read that a signal interrupted. The result may be shorter than size; 0 is the end of
// the file, and on a negative result errno holds the reason.
ssize_t readSome(int fd, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// On false errno still holds the cause, which writeCopy turns into a status. Part of the data may
// have been written by then.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take less than asked: if 1 MiB of 4 MiB went out, the next round offers the
        // other 3 MiB.
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A null flag means the work cannot be cancelled.
bool cancelled(const std::atomic_bool *cancel)
{
    return cancel && cancel->load();
}

// Hashes an open file from its start.
bool hashFd(int fd, AlignedBuffer &buffer, QByteArray *hex, qint64 *size, int *error,
    const std::atomic_bool *cancel, bool *wasCancelled)
{
    // Nothing here seeks, so the descriptor must be freshly opened. hex and size are set on
    // success alone; on false either wasCancelled or error tells why.
    Sha256 sha;
    qint64 total = 0;
    for (;;) {
        // Checked before each chunk, so a cancel waits for at most one read of 4 MiB.
        if (cancelled(cancel)) {
            *wasCancelled = true;
            return false;
        }
        const ssize_t n = readSome(fd, buffer.data(), buffer.size());
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            break;
        sha.add(buffer.data(), std::size_t(n));
        total += n;
    }
    *hex = sha.hex();
    *size = total;
    return true;
}

} // namespace

// An empty result means failure or cancellation; an empty file still has a hash of 64 hex digits.
// error may be null.
QByteArray sha256OfFile(const QString &path, QString *error, const std::atomic_bool *cancel)
{
    Fd in;
    in.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, reason(errno));
        return {};
    }
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    AlignedBuffer buffer(kChunk);
    QByteArray hex;
    qint64 size = 0;
    int code = 0;
    bool wasCancelled = false;
    if (!hashFd(in.fd, buffer, &hex, &size, &code, cancel, &wasCancelled)) {
        if (error)
            *error = wasCancelled ? QStringLiteral("cancelled")
                                  : QStringLiteral("cannot read %1: %2").arg(path, reason(code));
        return {};
    }
    return hex;
}

// The source is left with -1, so just one of the two objects closes the descriptor and deletes the
// file.
WrittenCopy::WrittenCopy(WrittenCopy &&other) noexcept
    : outcome(std::move(other.outcome))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_target(std::move(other.m_target))
    , m_source(std::move(other.m_source))
{ }

WrittenCopy &WrittenCopy::operator=(WrittenCopy &&other) noexcept
{
    if (this != &other) {
        this->~WrittenCopy();
        outcome = std::move(other.outcome);
        m_fd = std::exchange(other.m_fd, -1);
        m_target = std::move(other.m_target);
        m_source = std::move(other.m_source);
    }
    return *this;
}

// A descriptor still held means the copy was never handed to verifyCopy, so the unverified file
// goes too.
WrittenCopy::~WrittenCopy()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_target.constData());
    }
}

// On success the result holds the open target and the hash of what was read from the source. On
// failure a target created here is already removed, and the status tells a full disk, a source
// error and a target error apart.
WrittenCopy writeCopy(const QString &source, const QString &tempTarget, mode_t mode,
    const std::atomic_bool *cancel, const CopyProgress &progress)
{
    WrittenCopy written;
    CopyOutcome &outcome = written.outcome;
    const QByteArray target = QFile::encodeName(tempTarget);
    Fd out;
    // written gets its descriptor at the very end, so until then its destructor would not remove
    // the file and this has to. out.fd is set only when the file was created here.
    auto fail = [&](CopyOutcome::Status status, const QString &message) {
        if (out.fd >= 0)
            ::unlink(target.constData());
        outcome.status = status;
        outcome.message = message;
        return std::move(written);
    };
    // A used-up quota counts as a full disk.
    auto writeFailure = [&](int code) {
        return fail(code == ENOSPC || code == EDQUOT ? CopyOutcome::Status::NoSpace
                                                     : CopyOutcome::Status::TargetFailed,
            QStringLiteral("cannot write %1: %2").arg(tempTarget, reason(code)));
    };

    Fd in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        return fail(CopyOutcome::Status::SourceFailed,
            QStringLiteral("cannot read %1: %2").arg(source, reason(errno)));
    struct stat st
    {
    };
    // A directory can be opened for reading as well, so the type is checked before anything is
    // created. The size in st is compared with the bytes read at the end.
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(CopyOutcome::Status::SourceFailed,
            QStringLiteral("cannot read %1: not a regular file").arg(source));
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // O_EXCL makes an existing file an error instead of overwriting it.
    out.fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out.fd < 0) {
        const int code = errno; // not ours to remove
        return fail(code == ENOSPC ? CopyOutcome::Status::NoSpace : CopyOutcome::Status::TargetFailed,
            QStringLiteral("cannot write %1: %2").arg(tempTarget, reason(code)));
    }
    // The umask must not widen or narrow what the caller asked for (config.bin stays 0600).
    ::fchmod(out.fd, mode);

    AlignedBuffer buffer(kChunk);
    Sha256 sha;
    qint64 total = 0;
    // Everything before this offset has been handed to the disk. With full 4 MiB chunks the window
    // of 8 MiB is reached at every second one.
    qint64 flushStarted = 0;
    for (;;) {
        if (cancelled(cancel))
            return fail(CopyOutcome::Status::Cancelled, QStringLiteral("cancelled"));
        const ssize_t n = readSome(in.fd, buffer.data(), buffer.size());
        if (n < 0)
            return fail(CopyOutcome::Status::SourceFailed,
                QStringLiteral("cannot read %1: %2").arg(source, reason(errno)));
        if (n == 0)
            break;
        // Hashed from the same buffer that is written, so the source is read once and the hash
        // stands for the bytes the target should hold.
        sha.add(buffer.data(), std::size_t(n));
        if (!writeAll(out.fd, buffer.data(), std::size_t(n)))
            return writeFailure(errno);
        total += n;
        // The disk starts on what is written at once, so the flush at the end waits only for the tail.
        if (total - flushStarted >= kWritebackWindow) {
            ::sync_file_range(out.fd, flushStarted, total - flushStarted, SYNC_FILE_RANGE_WRITE);
            flushStarted = total;
        }
        if (progress)
            progress(total);
    }
    // A source that grew or was cut short since fstat would give a copy that matches its own hash
    // but not one state of the file.
    if (total != qint64(st.st_size))
        return fail(CopyOutcome::Status::SourceFailed,
            QStringLiteral("cannot read %1: its size changed while it was read").arg(source));
    // The tail that did not fill a window; an empty file has none.
    if (total > flushStarted)
        ::sync_file_range(out.fd, flushStarted, total - flushStarted, SYNC_FILE_RANGE_WRITE);
    outcome.status = CopyOutcome::Status::Copied;
    outcome.sha256 = sha.hex();
    outcome.size = total;
    // Ownership moves from out to written here. fail() would no longer remove the file after this,
    // so no failing step may follow.
    written.m_fd = out.release();
    written.m_target = target;
    written.m_source = source;
    return written;
}

// Consumes the copy. On success the flushed and closed file stays under its temporary name; a
// flush, read or comparison that fails removes it.
CopyOutcome verifyCopy(WrittenCopy &&copy, ReadBack readBack, const std::atomic_bool *cancel)
{
    WrittenCopy written = std::move(copy);
    CopyOutcome outcome = written.outcome;
    // A failed writeCopy passes through with its own status and message, which is what lets
    // copyVerified chain the two calls.
    if (!outcome.ok() || written.m_fd < 0)
        return outcome;
    const QByteArray target = written.m_target;
    const QString tempTarget = QFile::decodeName(target);
    Fd out;
    // Taking the descriptor stops written's destructor from deleting the file. From here fail()
    // does the removal.
    out.fd = std::exchange(written.m_fd, -1);
    auto fail = [&](CopyOutcome::Status status, const QString &message) {
        ::unlink(target.constData());
        outcome.status = status;
        outcome.message = message;
        return outcome;
    };
    auto writeFailure = [&](int code) {
        return fail(code == ENOSPC || code == EDQUOT ? CopyOutcome::Status::NoSpace
                                                     : CopyOutcome::Status::TargetFailed,
            QStringLiteral("cannot write %1: %2").arg(tempTarget, reason(code)));
    };
    // sync_file_range only started the writing; this waits for it and reports errors that write
    // could not yet know of.
    if (::fdatasync(out.fd) != 0)
        return writeFailure(errno);
    // Must follow the flush, because pages not yet written are not dropped.
    if (readBack == ReadBack::FromDisk)
        ::posix_fadvise(out.fd, 0, 0, POSIX_FADV_DONTNEED);
    // Released first so that the result of close can be checked, as some file systems report a
    // write error only there, and so that Fd does not close it again.
    if (::close(out.release()) != 0)
        return writeFailure(errno);

    // From the disk: past the page cache. A file system without direct reads gets its pages dropped
    // (above) and is read through the cache, which then has to go to the disk.
    AlignedBuffer buffer(kChunk);
    QByteArray readSha;
    qint64 readSize = 0;
    int code = 0;
    bool wasCancelled = false;
    bool read = false;
    // After a flush alone the read may be served from the page cache.
    bool buffered = readBack == ReadBack::AfterFlush;
    if (!buffered) {
        Fd direct;
        direct.fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_DIRECT);
        // EINVAL means the file system refuses direct reads and leads to the buffered read below;
        // other errors end the check.
        if (direct.fd < 0 && errno != EINVAL)
            return writeFailure(errno);
        if (direct.fd >= 0)
            read = hashFd(direct.fd, buffer, &readSha, &readSize, &code, cancel, &wasCancelled);
        // Some file systems accept the flag at open and refuse at the first read, so EINVAL counts
        // there too. Another read error, such as EIO, is not retried through the cache, which
        // could hide it.
        buffered = direct.fd < 0 || (!read && !wasCancelled && code == EINVAL);
    }
    if (buffered) {
        Fd back;
        back.fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (back.fd < 0)
            return writeFailure(errno);
        ::posix_fadvise(back.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        // Clears the EINVAL of the direct attempt. The new descriptor starts at offset 0 and
        // hashFd starts a new hash, so nothing of that attempt remains.
        code = 0;
        read = hashFd(back.fd, buffer, &readSha, &readSize, &code, cancel, &wasCancelled);
        // The library's copy need not hold the page cache.
        ::posix_fadvise(back.fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    if (!read) {
        if (wasCancelled)
            return fail(CopyOutcome::Status::Cancelled, QStringLiteral("cancelled"));
        return fail(CopyOutcome::Status::TargetFailed,
            QStringLiteral("cannot read back %1: %2").arg(tempTarget, reason(code)));
    }
    // The hash on the right was taken from the source bytes before they were written, so damage on
    // the way to the disk or back shows here.
    if (readSize != outcome.size || readSha != outcome.sha256)
        return fail(CopyOutcome::Status::Mismatch,
            QStringLiteral("the copy of %1 read back differs from the original").arg(written.m_source));
    return outcome;
}

CopyOutcome copyVerified(const QString &source, const QString &tempTarget, mode_t mode,
    const std::atomic_bool *cancel, const CopyProgress &progress, ReadBack readBack)
{
    return verifyCopy(writeCopy(source, tempTarget, mode, cancel, progress), readBack, cancel);
}

// A new or renamed entry survives a power loss only once its folder is flushed; flushing the file
// does not cover its name.
bool syncFolder(const QString &folder, QString *error)
{
    Fd dir;
    dir.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0 || ::fsync(dir.fd) != 0) {
        if (error)
            *error = QStringLiteral("cannot flush %1: %2").arg(folder, reason(errno));
        return false;
    }
    return true;
}

// False with exists set means the final name is taken: the temporary file is untouched and error
// is not filled. Other failures fill error if given. If only the folder flush failed, the file
// already has its final name.
bool publishVerified(const QString &tempPath, const QString &finalPath, bool *exists, QString *error)
{
    *exists = false;
    const QByteArray from = QFile::encodeName(tempPath);
    const QByteArray to = QFile::encodeName(finalPath);
    // The check for an existing file and the rename are one step, so a file that appears at the
    // last moment is not replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        int code = errno;
        if (code == EINVAL || code == ENOSYS) {
            // A file system without the no-replace rename: a hard link never replaces either.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                code = 0;
            } else {
                // The link's own error replaces the rename's, so a taken name is recognised as
                // EEXIST below on this path too.
                code = errno;
            }
        }
        if (code == EEXIST) {
            *exists = true;
            return false;
        }
        if (code != 0) {
            if (error)
                *error = QStringLiteral("cannot name %1: %2").arg(finalPath, reason(code));
            return false;
        }
    }
    return syncFolder(QFileInfo(finalPath).absolutePath(), error);
}
