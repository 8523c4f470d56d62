#pragma once

#include "DriveRecordCsv.h"
#include "DriveRecordFile.h"
#include "DriveRecordKinds.h"

#include <memory>
#include <optional>
#include <utility>

// The records of one file as a table, whatever their kind. Immutable once made, so the table on
// screen and an export running in the background can share it.
class DriveRecordTable
{
public:
    virtual ~DriveRecordTable() = default;

    virtual qint64 rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual const DriveRecordColumn &column(int index) const = 0;
    virtual CellText cell(qint64 row, int column) const = 0;
    // The row's position as ddmm.mmmm (latitude) and dddmm.mmmm (longitude) numbers, no sign.
    virtual std::pair<double, double> nmeaPosition(qint64 row) const = 0;
    // The CSV of the table under the given titles; false when the sink failed.
    virtual bool writeCsv(const QStringList &titles, const CsvSink &sink) const = 0;
};

template <typename Kind> class DriveRecordTableOf : public DriveRecordTable
{
public:
    using Record = typename Kind::Record;

    explicit DriveRecordTableOf(std::vector<Record> records)
        : m_records(std::move(records))
    { }

    qint64 rowCount() const override { return qint64(m_records.size()); }
    int columnCount() const override { return Kind::kColumnCount; }
    const DriveRecordColumn &column(int index) const override { return Kind::kColumns[std::size_t(index)]; }
    CellText cell(qint64 row, int column) const override
    {
        return Kind::cell(m_records[std::size_t(row)], column, row);
    }
    std::pair<double, double> nmeaPosition(qint64 row) const override
    {
        const Record &record = m_records[std::size_t(row)];
        return { Kind::latitudeValue(record), Kind::longitudeValue(record) };
    }
    bool writeCsv(const QStringList &titles, const CsvSink &sink) const override
    {
        return writeDriveRecordCsv<Kind>(titles, m_records, sink);
    }

private:
    std::vector<Record> m_records;
};

// What reading a file gave: a new table, or why there is none.
struct DriveRecordReadOutcome
{
    enum Status { Read, CannotOpen, TooShort };
    Status status = CannotOpen;
    std::shared_ptr<const DriveRecordTable> table; // set when Read
    QString error;
};

template <typename Kind> DriveRecordReadOutcome readDriveRecordTable(const QString &path)
{
    DriveRecordFile<typename Kind::Record> file = readDriveRecordFile<typename Kind::Record>(path);
    DriveRecordReadOutcome outcome;
    outcome.error = file.error;
    switch (file.status) {
    case DriveRecordFile<typename Kind::Record>::Read:
        outcome.status = DriveRecordReadOutcome::Read;
        outcome.table = std::make_shared<DriveRecordTableOf<Kind>>(std::move(file.records));
        break;
    case DriveRecordFile<typename Kind::Record>::CannotOpen:
        outcome.status = DriveRecordReadOutcome::CannotOpen;
        break;
    case DriveRecordFile<typename Kind::Record>::TooShort:
        outcome.status = DriveRecordReadOutcome::TooShort;
        break;
    }
    return outcome;
}
