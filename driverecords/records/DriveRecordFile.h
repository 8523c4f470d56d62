#pragma once

#include "DriveRecordLayout.h"

#include <QString>

#include <cstdint>
#include <vector>

// Reading a drive-record file. The header's count is only an upper bound: the records are read as
// far as the file goes, and memory is taken for the records the file can hold, never for more.
template <typename Record> struct DriveRecordFile
{
    enum Status {
        Read, // records holds every whole record present, up to the header's count
        CannotOpen, // the file could not be opened or read
        TooShort, // shorter than the 12-byte header: no drive-record file
    };

    Status status = CannotOpen;
    std::uint32_t headerCount = 0;
    std::vector<Record> records;
    QString error; // the system's reason when it could not be opened
};

template <typename Record> DriveRecordFile<Record> readDriveRecordFile(const QString &path);

extern template DriveRecordFile<_OBD_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);
extern template DriveRecordFile<_FLASH_SAVE_VALUE_STRUCT> readDriveRecordFile(const QString &path);

// A file of the records after a header with their count (demo card, tests).
template <typename Record> QByteArray driveRecordFileBytes(const std::vector<Record> &records);

extern template QByteArray driveRecordFileBytes(const std::vector<_OBD_SAVE_VALUE_STRUCT> &records);
extern template QByteArray driveRecordFileBytes(const std::vector<_FLASH_SAVE_VALUE_STRUCT> &records);
