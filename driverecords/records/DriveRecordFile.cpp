/*
 * Reads drive-record files through a POSIX descriptor and builds their bytes from records. The
 * reader's constructor opens the file, refuses what is not a regular file and reads the header;
 * only then does the status become Ready, and batches can follow. next() and readRest() share
 * readBatch(), which keeps the remaining count and notes a file that ends early.
 * readDriveRecordFile() runs a reader to the end and copies its outcome into one result.
 */
#include "DriveRecordFile.h"

#include "NativePath.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this kind is not read, or an empty text for a regular file.
QString refusal(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a regular file");
}

// Reads until size bytes are in or the file ends; the count read, or -1 with errno set.
ssize_t readFully(int fd, unsigned char *into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        // One read may return fewer bytes than asked, so the loop continues where it stopped; an
        // interrupted call is repeated and zero means the end of the file.
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return ssize_t(done);
}

} // namespace

template <typename Record> DriveRecordReader<Record>::DriveRecordReader(const QString &path)
{
    // Not blocking, so that opening a named pipe returns at once; fstat then refuses it.
    m_fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
        m_error = systemReason(errno);
        return;
    }
    struct stat info;
    // Asking the open descriptor rather than the path makes sure the file checked is the one that
    // is read.
    if (::fstat(m_fd, &info) != 0) {
        m_error = systemReason(errno);
        return;
    }
    // Status is still CannotOpen here, so an early return needs to set only the error text.
    m_error = refusal(info.st_mode);
    if (!m_error.isEmpty())
        return;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags != -1)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);

    unsigned char header[driverecord::kHeaderSize];
    const ssize_t got = readFully(m_fd, header, sizeof header);
    if (got < 0) {
        m_error = systemReason(errno);
        return;
    }
    if (std::size_t(got) < sizeof header) {
        m_status = TooShort;
        return;
    }
    m_status = Ready;
    // The count is the first four bytes of the header, little-endian on any host; the other header
    // bytes are not used.
    m_headerCount = qFromLittleEndian<std::uint32_t>(header);
    m_remaining = m_headerCount;
    const std::uint64_t size = std::uint64_t(std::max<off_t>(info.st_size, 0));
    // Whole records only. If the header promises 10 and the file has room for 7, recordsInFile()
    // gives 7, while m_remaining keeps 10 and reading stops at the real end.
    const std::uint64_t room = size > sizeof header ? (size - sizeof header) / Record::kFileSize : 0;
    m_recordsInFile = std::min<std::uint64_t>(m_headerCount, room);
}

template <typename Record> DriveRecordReader<Record>::~DriveRecordReader()
{
    // The descriptor stays open after a refusal or a failed header read too, so it is closed here
    // whatever the status.
    if (m_fd >= 0)
        ::close(m_fd);
}

template <typename Record> const std::vector<Record> &DriveRecordReader<Record>::next()
{
    // The same vector is reused for each batch, so the reference handed out earlier shows new
    // contents after the next call.
    m_batch.clear();
    readBatch(m_batch);
    return m_batch;
}

template <typename Record> bool DriveRecordReader<Record>::readRest(std::vector<Record> &into)
{
    // A count of zero means either the end or a failed read; the status tells them apart.
    while (readBatch(into) > 0) { }
    return m_status == Ready;
}

template <typename Record> std::size_t DriveRecordReader<Record>::readBatch(std::vector<Record> &into)
{
    if (m_status != Ready || m_remaining == 0)
        return 0;
    // Caps the byte buffer at one batch: a count of 9000 is read as 4096, 4096 and 808 records.
    const std::size_t records = std::size_t(std::min<std::uint64_t>(m_remaining, kBatchRecords));
    const std::size_t wanted = records * Record::kFileSize;
    if (m_bytes.size() < wanted)
        m_bytes.resize(wanted);
    const ssize_t got = readFully(m_fd, m_bytes.data(), wanted);
    if (got < 0) {
        // Changing the status also stops later calls, which return zero without touching the file.
        m_status = CannotOpen;
        m_error = systemReason(errno);
        return 0;
    }
    // The division drops a partial record: two records and 5 more bytes give 2 here and 5 in
    // m_cutBytes.
    const std::size_t whole = std::size_t(got) / Record::kFileSize;
    for (std::size_t i = 0; i < whole; ++i)
        into.push_back(Record::fromBytes(m_bytes.data() + i * Record::kFileSize));
    m_recordsRead += whole;
    m_remaining -= whole;
    if (std::size_t(got) < wanted) {
        // The end of the file, before the count was reached.
        m_endedShort = true;
        m_cutBytes = std::size_t(got) - whole * Record::kFileSize;
        // Nothing more can come, so the next call returns zero at once and ends the loop in
        // readRest().
        m_remaining = 0;
    }
    return whole;
}

template <typename Record> DriveRecordFile<Record> readDriveRecordFile(const QString &path)
{
    DriveRecordFile<Record> result;
    DriveRecordReader<Record> reader(path);
    result.error = reader.error();
    if (reader.status() == DriveRecordReader<Record>::TooShort) {
        result.status = DriveRecordFile<Record>::TooShort;
        return result;
    }
    // The result starts out as CannotOpen, and its error text was copied above.
    if (reader.status() != DriveRecordReader<Record>::Ready)
        return result;
    result.headerCount = reader.headerCount();
    // Room for what the file can hold; a count beyond that costs nothing.
    result.records.reserve(std::size_t(reader.recordsInFile()));
    if (!reader.readRest(result.records)) {
        // Records read before the failure are discarded, so a failed result does not look like a
        // shorter file.
        result.records = {};
        result.error = reader.error();
        return result;
    }
    result.status = DriveRecordFile<Record>::Read;
    return result;
}

template <typename Record> QByteArray driveRecordFileBytes(const std::vector<Record> &records)
{
    // Filled with zeros first, so the header bytes after the four-byte count are defined.
    QByteArray bytes(qsizetype(driverecord::kHeaderSize + records.size() * Record::kFileSize), '\0');
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    qToLittleEndian<std::uint32_t>(std::uint32_t(records.size()), out);
    out += driverecord::kHeaderSize;
    for (const Record &record : records) {
        record.toBytes(out);
        out += Record::kFileSize;
    }
    return bytes;
}

// The template bodies exist only in this source file, and the header declares these instantiations
// extern. Another record type needs its own lines in both places, or its users will not link.
template class DriveRecordReader<_OBD_SAVE_VALUE_STRUCT>;
template class DriveRecordReader<_FLASH_SAVE_VALUE_STRUCT>;
template DriveRecordFile<_OBD_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);
template DriveRecordFile<_FLASH_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);
template QByteArray driveRecordFileBytes(const std::vector<_OBD_SAVE_VALUE_STRUCT> &records);
template QByteArray driveRecordFileBytes(const std::vector<_FLASH_SAVE_VALUE_STRUCT> &records);
