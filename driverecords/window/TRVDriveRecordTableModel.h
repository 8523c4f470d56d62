#pragma once

#include "DriveRecordTable.h"

#include <QAbstractTableModel>

#include <memory>

// A drive-record table for a table view: cells are formatted when the view asks for them, so a
// million records cost their bytes and nothing per cell.
class TRVDriveRecordTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns are those of the kind even while no records are held.
    TRVDriveRecordTableModel(const DriveRecordColumn *columns, int columnCount, QObject *parent = nullptr);

    // Replaces the records (null: none) and resets the view.
    void setTable(std::shared_ptr<const DriveRecordTable> table);
    const std::shared_ptr<const DriveRecordTable> &table() const { return m_table; }

    // Column titles in the interface language, as the header and the CSV show them.
    QStringList columnTitles() const;
    int columnWidth(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const DriveRecordColumn *m_columns;
    int m_columnCount;
    QStringList m_titles;
    std::shared_ptr<const DriveRecordTable> m_table;
};
