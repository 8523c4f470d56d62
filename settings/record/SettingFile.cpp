/*
 * Moves whole settings records between disk and memory. A read takes a bounded number of bytes
 * from a regular file and hands them to recordFromBytes; a write turns the record into bytes and
 * lets a TRVFileWriter put them in place. No checksum is computed or compared here, so a caller
 * that wants a valid one runs applySaveFixups before writing.
 */
#include "SettingFile.h"

#include "TRVFileWriter.h"
#include "TRVLog.h"

#include "NativePath.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error)
{
    // Non-blocking, so that opening a FIFO cannot wait for a writer.
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return std::nullopt;
    }
    struct stat info;
    // fstat examines the opened descriptor, not the path, so the type checked belongs to the very
    // file read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("not a regular file");
        return std::nullopt;
    }
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    qint64 done = 0;
    // One read may deliver less than asked for, so reading goes on until the limit or the end of
    // the file.
    while (done < maxBytes) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(maxBytes - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Kept before close, which may overwrite errno.
            const int readError = errno;
            ::close(fd);
            if (error)
                *error = systemError(readError);
            return std::nullopt;
        }
        if (got == 0)
            break;
        done += got;
    }
    ::close(fd);
    bytes.truncate(done);
    return bytes;
}

bool readSettingFile(const QString &path, _FILEDATA &record)
{
    // One byte more than a record, so that a longer file is noticed.
    const std::optional<QByteArray> bytes = readRegularFile(path, kSettingRecordSize + 1);
    // A 500-byte file passes; a longer one arrives as 501 bytes and is refused by its size.
    return bytes && recordFromBytes(*bytes, record);
}

QString writeSettingFile(const _FILEDATA &record, const QString &path, TRVFileWriter *writer)
{
    TRVFileWriter local;
    TRVFileWriter &use = writer ? *writer : local;
    if (!use.replaceFile(path, recordToBytes(record))) {
        TRVWarn() << use.errorString();
        return QStringLiteral("msg.file_open_fail");
    }
    return QString();
}

QString writeDefaultSettingFile(const QString &path, TRVFileWriter *writer)
{
    _FILEDATA record;
    fillDefaultSettings(record);
    return writeSettingFile(record, path, writer);
}
