#pragma once

#include "TRVLibraryIndex.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QVector>

#include <optional>

// The library's recordings as the list shows them: the main list's columns, rows from the index
// (no limit on their number), a day to show alone.
class TRVLibraryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SaveModeColumn = 0, DateColumn, TimeColumn, FileColumn, ColumnCount };
    enum Role { PathRole = Qt::UserRole + 1, ImpactsRole };

    explicit TRVLibraryListModel(QObject *parent = nullptr);

    void setLibrary(const QString &libraryFolder, QVector<LibraryRecording> rows);
    // None: every day.
    void setDay(const std::optional<QDate> &day);
    std::optional<QDate> day() const { return m_day; }

    const QVector<LibraryRecording> &allRecordings() const { return m_rows; }
    QString pathAt(int row) const; // absolute
    // The days that hold recordings, with how many each (undated ones under an invalid date).
    QVector<QPair<QDate, int>> days() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QDate dayOf(const LibraryRecording &recording);

private:
    void refilter();

    QString m_folder;
    QVector<LibraryRecording> m_rows;
    QVector<int> m_shown; // indexes into m_rows
    std::optional<QDate> m_day;
};
