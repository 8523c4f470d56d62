#pragma once

#include "DriveRecordCells.h"

#include <QStringList>

#include <functional>
#include <string_view>
#include <vector>

// The CSV of a record table: a line of the column titles, then one line per row with the cells as
// the table shows them, fields separated by "," and lines ended by "\n", written as they stand
// (no quoting). UTF-8.

// Receives the text in pieces; false stops the writing.
using CsvSink = std::function<bool(const char *data, std::size_t size)>;

// Collects lines and hands them to the sink in large pieces.
class CsvBuffer
{
public:
    explicit CsvBuffer(CsvSink sink);

    void field(std::string_view text, bool last);
    void line(const QStringList &fields);
    // Hands over what is held; false when the sink refused this or an earlier piece.
    bool flush();
    bool ok() const { return m_ok; }

private:
    CsvSink m_sink;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

// Adds the lines of count records, the first of them row firstRow of the table; false when the sink
// failed (the rest is then left out).
template <typename Kind>
bool writeDriveRecordCsvRows(
    CsvBuffer &out, int columns, const typename Kind::Record *records, std::size_t count, qint64 firstRow)
{
    for (std::size_t i = 0; i < count && out.ok(); ++i) {
        const qint64 row = firstRow + qint64(i);
        for (int column = 0; column < columns; ++column)
            out.field(Kind::cell(records[i], column, row).view(), column == columns - 1);
    }
    return out.ok();
}

// Writes the titles and every row of the records; false when the sink failed.
template <typename Kind>
bool writeDriveRecordCsv(
    const QStringList &titles, const std::vector<typename Kind::Record> &records, const CsvSink &sink)
{
    CsvBuffer out(sink);
    out.line(titles);
    writeDriveRecordCsvRows<Kind>(out, int(titles.size()), records.data(), records.size(), 0);
    return out.flush();
}
