#pragma once

#include "DriveRecordLayout.h"

#include <QString>

#include <cstdint>
#include <vector>

// Reading a drive-record file as a stream: the header first, then the records in batches, so that
// what is held stays the same whatever the file's size. The header's count is only an upper bound:
// the records are read as far as the file goes. Only a regular file is read; a folder, a named pipe,
// a device or a socket is refused before any read (a pipe without a writer would wait for ever).
template <typename Record> class DriveRecordReader
{
public:
    enum Status {
        Ready, // the header is read; next() gives the records
        CannotOpen, // it could not be opened, is no regular file, or a read failed: error() says why
        TooShort, // shorter than the 12-byte header: no drive-record file
    };
    static constexpr std::size_t kBatchRecords = 4096;

    explicit DriveRecordReader(const QString &path);
    ~DriveRecordReader();
    DriveRecordReader(const DriveRecordReader &) = delete;
    DriveRecordReader &operator=(const DriveRecordReader &) = delete;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }
    std::uint32_t headerCount() const { return m_headerCount; }
    // Whole records past the header when the file was opened, at most the header's count.
    std::uint64_t recordsInFile() const { return m_recordsInFile; }

    // The next records in file order, at most kBatchRecords; empty once they are all read, or when a
    // read failed (status() is then CannotOpen).
    const std::vector<Record> &next();
    // All records not read yet, added at the end of into; false when a read failed.
    bool readRest(std::vector<Record> &into);

    std::uint64_t recordsRead() const { return m_recordsRead; }
    // Known at the end: whether the file ended before the header's count was reached, and how many
    // bytes of a record it cut short then (they are left out, as the camera's own reader does).
    bool endedShort() const { return m_endedShort; }
    std::size_t cutBytes() const { return m_cutBytes; }

private:
    // Reads one batch and adds its records to into; their count.
    std::size_t readBatch(std::vector<Record> &into);

    int m_fd = -1;
    Status m_status = CannotOpen;
    QString m_error;
    std::uint32_t m_headerCount = 0;
    std::uint64_t m_recordsInFile = 0;
    std::uint64_t m_remaining = 0;
    std::uint64_t m_recordsRead = 0;
    bool m_endedShort = false;
    std::size_t m_cutBytes = 0;
    std::vector<unsigned char> m_bytes;
    std::vector<Record> m_batch;
};

extern template class DriveRecordReader<_OBD_SAVE_VALUE_STRUCT>;
extern template class DriveRecordReader<_FLASH_SAVE_VALUE_STRUCT>;

// A whole file in memory (the viewers' tables). Memory is taken for the records the file can hold,
// never for more.
template <typename Record> struct DriveRecordFile
{
    enum Status {
        Read, // records holds every whole record present, up to the header's count
        CannotOpen, // the file could not be opened or read, or is no regular file
        TooShort, // shorter than the 12-byte header: no drive-record file
    };

    Status status = CannotOpen;
    std::uint32_t headerCount = 0;
    std::vector<Record> records;
    QString error; // the system's reason when it could not be opened or read
};

template <typename Record> DriveRecordFile<Record> readDriveRecordFile(const QString &path);

extern template DriveRecordFile<_OBD_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);
extern template DriveRecordFile<_FLASH_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);

// A file of the records after a header with their count (demo card, tests).
template <typename Record> QByteArray driveRecordFileBytes(const std::vector<Record> &records);

extern template QByteArray driveRecordFileBytes(const std::vector<_OBD_SAVE_VALUE_STRUCT> &records);
extern template QByteArray driveRecordFileBytes(const std::vector<_FLASH_SAVE_VALUE_STRUCT> &records);
