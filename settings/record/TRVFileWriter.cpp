#include "TRVFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Best effort: makes the rename itself durable. Some file systems refuse to sync a folder.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

long TRVFileWriter::writeSome(int fd, const char *data, unsigned long size)
{
    return long(::write(fd, data, size));
}

int TRVFileWriter::flushToDevice(int fd)
{
    return ::fsync(fd);
}

int TRVFileWriter::closeFile(int fd)
{
    return ::close(fd);
}

int TRVFileWriter::renameFile(const char *from, const char *to)
{
    return std::rename(from, to);
}

bool TRVFileWriter::fail(const QString &step, int error)
{
    m_error = step + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool TRVFileWriter::writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const long written = writeSome(fd, data.constData() + done, (unsigned long)(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(QStringLiteral("write"), errno);
        if (written == 0)
            return fail(QStringLiteral("write"), ENOSPC);
        done += written;
    }
    return true;
}

bool TRVFileWriter::replaceFile(const QString &path, const QByteArray &data)
{
    m_error.clear();
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.")
                                             + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("create ") + QFile::decodeName(temporary), errno);

    // Keep the permissions of the file being replaced (mkostemp creates 0600).
    struct stat existing;
    (void)::fchmod(fd, ::stat(target.constData(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);

    bool ok = writeAll(fd, data);
    if (ok && flushToDevice(fd) != 0)
        ok = fail(QStringLiteral("flush"), errno);
    if (closeFile(fd) != 0 && ok)
        ok = fail(QStringLiteral("close"), errno);
    if (ok && renameFile(temporary.constData(), target.constData()) != 0)
        ok = fail(QStringLiteral("rename"), errno);
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(QFile::encodeName(info.absolutePath()));
    return true;
}
