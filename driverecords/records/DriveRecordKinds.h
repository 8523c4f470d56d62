#pragma once

#include "DriveRecordCells.h"
#include "DriveRecordLayout.h"

#include <QStringList>

#include <array>

// What the viewers, the CSV and torva-tool need to know of each record file: its columns and how
// each cell of a record reads.

struct DriveRecordColumn
{
    const char *titleKey; // a texts key, or null when the title is the plain text below
    const char *titleText; // plain title ("X") when there is no key
    int width; // points
};

// Title of a column: the text of its key, or its plain text.
QString driveRecordColumnTitle(const DriveRecordColumn &column);

// The OBD file (".obd", 68-byte records, 26 columns).
struct ObdRecordKind
{
    using Record = _OBD_SAVE_VALUE_STRUCT;
    static constexpr int kColumnCount = 26;
    static const std::array<DriveRecordColumn, kColumnCount> kColumns;
    static constexpr char kExtension[] = "obd";
    static constexpr char kExportName[] = "torva_obd";

    // Column 0 is the row number counted from 1; the others show the record's fields.
    static CellText cell(const Record &record, int column, qint64 row);
    // Position parts read as ddmm.mmmm / dddmm.mmmm numbers.
    static double latitudeValue(const Record &record)
    {
        return cells::nmeaValue(record.latInt, record.latFrac);
    }
    static double longitudeValue(const Record &record)
    {
        return cells::nmeaValue(record.lonInt, record.lonFrac);
    }
};

// The flash-data file ("DrvInfo/torva_000.drv", 44-byte records, 17 columns).
struct FlashRecordKind
{
    using Record = _FLASH_SAVE_VALUE_STRUCT;
    static constexpr int kColumnCount = 17;
    static const std::array<DriveRecordColumn, kColumnCount> kColumns;
    static constexpr char kExtension[] = "drv";
    static constexpr char kExportName[] = "torva_000";

    static CellText cell(const Record &record, int column, qint64 row);
    static double latitudeValue(const Record &record)
    {
        return cells::nmeaValue(record.latInt, record.latFrac);
    }
    static double longitudeValue(const Record &record)
    {
        return cells::nmeaValue(record.lonInt, record.lonFrac);
    }
};

// Titles of all columns of a kind, in order.
template <typename Kind> QStringList driveRecordColumnTitles()
{
    QStringList titles;
    for (const DriveRecordColumn &column : Kind::kColumns)
        titles << driveRecordColumnTitle(column);
    return titles;
}

// Where the card keeps its flash-data file, relative to the card's root.
inline constexpr char kFlashDataRelativePath[] = "DrvInfo/torva_000.drv";
