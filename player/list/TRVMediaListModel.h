#pragma once

#include "TRVMedia.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QVector>

class TRVMediaList;

// The recording list of the main window: one row per recording of the library, in library order.
// Holds its own copy of the library's list, replaced in one step on every reload, so painting
// never meets a list that a scan is changing.
class TRVMediaListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SaveModeColumn = 0, DateColumn, TimeColumn, FileColumn, ColumnCount };
    // Column identifier ("saveMode", "date", "time", "file") from headerData().
    static constexpr int IdentifierRole = Qt::UserRole + 1;
    // Image name of the division icon ("car_alwa"), empty for none, from data() of column 0.
    static constexpr int IconNameRole = Qt::UserRole + 2;

    // Whether the recording holds an impact, from data() of any column.
    static constexpr int ImpactRole = Qt::UserRole + 3;
    // Whether the recording's index was lost (not closed), and the path of its repaired copy.
    static constexpr int DamagedRole = Qt::UserRole + 4;
    static constexpr int RepairedCopyRole = Qt::UserRole + 5;

    explicit TRVMediaListModel(QObject *parent = nullptr);

    void reload(const TRVMediaList &list);
    void setMedias(const QVector<TRVMediaPtr> &medias);
    TRVMediaPtr mediaAtRow(int row) const;
    // Rows known to hold an impact; their file name is marked. A reload forgets them.
    void setImpactRows(const QSet<qint64> &rows);
    bool holdsImpact(int row) const { return m_impactRows.contains(row); }
    // Rows whose recording was not closed: their own icon and tooltip. A reload forgets them.
    void setDamagedRows(const QSet<qint64> &rows);
    bool isDamaged(int row) const { return m_damagedRows.contains(row); }
    // The repaired copy of a recording, by its path, offered for playing; kept across reloads.
    void setRepairedCopy(const QString &recordingPath, const QString &copyPath);
    QString repairedCopy(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static QString columnIdentifier(int column);
    static QString divisionText(int division);
    static QString divisionIconName(int division);
    static QString dateText(const TRVMedia &media);
    static QString timeText(const TRVMedia &media);

private:
    QVariant displayText(const TRVMedia &media, int column) const;
    QPixmap divisionIcon(int division) const;
    static QPixmap impactIcon();
    static QPixmap damagedIcon();

    QVector<TRVMediaPtr> m_medias;
    QSet<qint64> m_impactRows;
    QSet<qint64> m_damagedRows;
    QHash<QString, QString> m_repairedCopies; // recording path -> copy
    QStringList m_columnNames;
    mutable QVector<QPixmap> m_icons; // loaded once per division
    mutable bool m_iconsLoaded = false;
};
