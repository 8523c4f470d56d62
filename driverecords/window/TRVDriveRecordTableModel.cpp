/*
 * Serves a table view from a shared, read-only record table. Columns and titles are fixed at
 * construction while the records may be replaced or absent, so a model without records still has
 * its full header over zero rows.
 */
#include "TRVDriveRecordTableModel.h"

#include <limits>
#include <utility>

// The column array is kept by pointer, not copied, so it must outlive the model.
TRVDriveRecordTableModel::TRVDriveRecordTableModel(
    const DriveRecordColumn *columns, int columnCount, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
    , m_columnCount(columnCount)
{
    for (int i = 0; i < m_columnCount; ++i)
        m_titles << driveRecordColumnTitle(m_columns[i]);
}

void TRVDriveRecordTableModel::setTable(std::shared_ptr<const DriveRecordTable> table)
{
    // The swap must stay between these two calls: they make the view drop its indexes into the old
    // rows before it asks for new ones. A running export holds its own reference to the old table.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

QStringList TRVDriveRecordTableModel::columnTitles() const
{
    return m_titles;
}

int TRVDriveRecordTableModel::columnWidth(int column) const
{
    return column >= 0 && column < m_columnCount ? m_columns[column].width : 0;
}

int TRVDriveRecordTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no child rows.
    if (parent.isValid() || !m_table)
        return 0;
    // A file holds at most 2^32 - 1 records; the view counts rows in an int.
    return int(std::min<qint64>(m_table->rowCount(), std::numeric_limits<int>::max()));
}

int TRVDriveRecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant TRVDriveRecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_table->cell(index.row(), index.column()).toString();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant TRVDriveRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Passing other sections to the base class also keeps m_titles.at within its range below.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titles.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags TRVDriveRecordTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
