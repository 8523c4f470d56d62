#include "VerifiedCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kChunk = std::size_t(1) << 20;

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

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

ssize_t readSome(int fd, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool cancelled(const std::atomic_bool *cancel)
{
    return cancel && cancel->load();
}

// Hashes an open file from its start.
bool hashFd(int fd, std::vector<char> &buffer, QByteArray *hex, qint64 *size, int *error,
    const std::atomic_bool *cancel, bool *wasCancelled)
{
    Sha256 sha;
    qint64 total = 0;
    for (;;) {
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
    std::vector<char> buffer(kChunk);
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

CopyOutcome copyVerified(const QString &source, const QString &tempTarget, mode_t mode,
    const std::atomic_bool *cancel, const CopyProgress &progress)
{
    CopyOutcome outcome;
    const QByteArray target = QFile::encodeName(tempTarget);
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

    Fd in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        outcome.status = CopyOutcome::Status::SourceFailed;
        outcome.message = QStringLiteral("cannot read %1: %2").arg(source, reason(errno));
        return outcome;
    }
    struct stat st
    {
    };
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        outcome.status = CopyOutcome::Status::SourceFailed;
        outcome.message = QStringLiteral("cannot read %1: not a regular file").arg(source);
        return outcome;
    }
    ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    Fd out;
    out.fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out.fd < 0) {
        const int code = errno;
        outcome.status = code == ENOSPC ? CopyOutcome::Status::NoSpace : CopyOutcome::Status::TargetFailed;
        outcome.message = QStringLiteral("cannot write %1: %2").arg(tempTarget, reason(code));
        return outcome; // not ours to remove
    }
    // The umask must not widen or narrow what the caller asked for (config.bin stays 0600).
    ::fchmod(out.fd, mode);

    std::vector<char> buffer(kChunk);
    Sha256 sha;
    qint64 total = 0;
    for (;;) {
        if (cancelled(cancel))
            return fail(CopyOutcome::Status::Cancelled, QStringLiteral("cancelled"));
        const ssize_t n = readSome(in.fd, buffer.data(), buffer.size());
        if (n < 0)
            return fail(CopyOutcome::Status::SourceFailed,
                QStringLiteral("cannot read %1: %2").arg(source, reason(errno)));
        if (n == 0)
            break;
        sha.add(buffer.data(), std::size_t(n));
        if (!writeAll(out.fd, buffer.data(), std::size_t(n)))
            return writeFailure(errno);
        total += n;
        if (progress)
            progress(total);
    }
    if (total != qint64(st.st_size))
        return fail(CopyOutcome::Status::SourceFailed,
            QStringLiteral("cannot read %1: its size changed while it was read").arg(source));
    if (::fsync(out.fd) != 0)
        return writeFailure(errno);
    // What is read back must come from the disk, not from the pages just written.
    ::posix_fadvise(out.fd, 0, 0, POSIX_FADV_DONTNEED);
    if (::close(out.release()) != 0)
        return writeFailure(errno);
    outcome.sha256 = sha.hex();
    outcome.size = total;

    Fd back;
    back.fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
    if (back.fd < 0)
        return writeFailure(errno);
    QByteArray readBack;
    qint64 readSize = 0;
    int code = 0;
    bool wasCancelled = false;
    if (!hashFd(back.fd, buffer, &readBack, &readSize, &code, cancel, &wasCancelled)) {
        if (wasCancelled)
            return fail(CopyOutcome::Status::Cancelled, QStringLiteral("cancelled"));
        return fail(CopyOutcome::Status::TargetFailed,
            QStringLiteral("cannot read back %1: %2").arg(tempTarget, reason(code)));
    }
    if (readSize != total || readBack != outcome.sha256)
        return fail(CopyOutcome::Status::Mismatch,
            QStringLiteral("the copy of %1 read back differs from the original").arg(source));
    outcome.status = CopyOutcome::Status::Copied;
    return outcome;
}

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

bool publishVerified(const QString &tempPath, const QString &finalPath, bool *exists, QString *error)
{
    *exists = false;
    const QByteArray from = QFile::encodeName(tempPath);
    const QByteArray to = QFile::encodeName(finalPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        int code = errno;
        if (code == EINVAL || code == ENOSYS) {
            // A file system without the no-replace rename: a hard link never replaces either.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                code = 0;
            } else {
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
