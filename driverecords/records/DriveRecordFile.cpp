#include "DriveRecordFile.h"

#include "NativePath.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Records decoded per read call: large enough for few calls, small beside the records themselves.
constexpr qint64 kChunkRecords = 4096;

} // namespace

template <typename Record> DriveRecordFile<Record> readDriveRecordFile(const QString &path)
{
    constexpr qint64 kRecordSize = qint64(Record::kFileSize);
    DriveRecordFile<Record> result;
    QFile file;
    if (!openNativeForReading(file, path)) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    unsigned char header[driverecord::kHeaderSize];
    if (file.read(reinterpret_cast<char *>(header), qint64(sizeof header)) != qint64(sizeof header)) {
        result.status = DriveRecordFile<Record>::TooShort;
        return result;
    }
    result.headerCount = qFromLittleEndian<std::uint32_t>(header);
    // Room for what the file can hold; a count beyond that costs nothing.
    const qint64 fileSize = file.size();
    const qint64 room
        = fileSize > qint64(sizeof header) ? (fileSize - qint64(sizeof header)) / kRecordSize : 0;
    qint64 wanted = qint64(result.headerCount);
    result.records.reserve(std::size_t(std::min(wanted, room)));

    QByteArray chunk(int(kChunkRecords * kRecordSize), Qt::Uninitialized);
    qint64 carried = 0; // bytes of a record cut by the previous read
    while (wanted > 0) {
        const qint64 ask = std::min(wanted, kChunkRecords) * kRecordSize - carried;
        const qint64 got = file.read(chunk.data() + carried, ask);
        if (got <= 0)
            break;
        const qint64 have = carried + got;
        const qint64 whole = have / kRecordSize;
        const auto *bytes = reinterpret_cast<const unsigned char *>(chunk.constData());
        for (qint64 i = 0; i < whole; ++i)
            result.records.push_back(Record::fromBytes(bytes + i * kRecordSize));
        wanted -= whole;
        carried = have - whole * kRecordSize;
        if (carried > 0)
            std::memmove(chunk.data(), chunk.constData() + whole * kRecordSize, std::size_t(carried));
    }
    result.status = DriveRecordFile<Record>::Read;
    return result;
}

template <typename Record> QByteArray driveRecordFileBytes(const std::vector<Record> &records)
{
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

template DriveRecordFile<_OBD_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);
template DriveRecordFile<_FLASH_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);
template QByteArray driveRecordFileBytes(const std::vector<_OBD_SAVE_VALUE_STRUCT> &records);
template QByteArray driveRecordFileBytes(const std::vector<_FLASH_SAVE_VALUE_STRUCT> &records);
