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

// Writes the titles and every row of the records; false when the sink failed.
template <typename Kind>
bool writeDriveRecordCsv(
    const QStringList &titles, const std::vector<typename Kind::Record> &records, const CsvSink &sink)
{
    CsvBuffer out(sink);
    out.line(titles);
    const int columns = int(titles.size());
    for (std::size_t row = 0; row < records.size() && out.ok(); ++row) {
        for (int column = 0; column < columns; ++column)
            out.field(Kind::cell(records[row], column, qint64(row)).view(), column == columns - 1);
    }
    return out.flush();
}
