/*
 * Offers the library's recordings as a flat table, whole or narrowed to one day. m_rows keeps all
 * of them, and m_shown holds the indexes of those to display, so a view row has to go through
 * m_shown to reach its recording. setLibrary and setDay change one side within a model reset and
 * call refilter before it ends, so views find both in step.
 */
#include "TRVLibraryListModel.h"

#include "TRVTexts.h"

#include <QColor>
#include <QDateTime>
#include <QMap>

TRVLibraryListModel::TRVLibraryListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

QDate TRVLibraryListModel::dayOf(const LibraryRecording &recording)
{
    // Read as UTC, so the day does not depend on the computer's time zone. A recording without a
    // start gets a null date.
    return recording.start ? QDateTime::fromSecsSinceEpoch(*recording.start, Qt::UTC).date() : QDate();
}

void TRVLibraryListModel::setLibrary(const QString &libraryFolder, QVector<LibraryRecording> rows)
{
    beginResetModel();
    m_folder = libraryFolder;
    m_rows = std::move(rows);
    refilter();
    endResetModel();
}

void TRVLibraryListModel::setDay(const std::optional<QDate> &day)
{
    beginResetModel();
    m_day = day;
    refilter();
    endResetModel();
}

void TRVLibraryListModel::refilter()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        // No day keeps all rows. A null date is a day of its own here: it equals the null date of
        // undated recordings and shows just those.
        if (!m_day || dayOf(m_rows.at(i)) == *m_day)
            m_shown << i;
    }
}

QString TRVLibraryListModel::pathAt(int row) const
{
    if (row < 0 || row >= m_shown.size())
        return {};
    return m_folder + QLatin1Char('/') + m_rows.at(m_shown.at(row)).path;
}

QVector<QPair<QDate, int>> TRVLibraryListModel::days() const
{
    // Counted over m_rows, so the day filter has no effect on it. The map sorts by date, and a
    // null date comes before the real ones.
    QMap<QDate, int> counts;
    for (const LibraryRecording &row : m_rows)
        ++counts[dayOf(row)];
    QVector<QPair<QDate, int>> list;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        list << qMakePair(it.key(), it.value());
    return list;
}

int TRVLibraryListModel::rowCount(const QModelIndex &parent) const
{
    // Table rows have no children, so a valid parent has to give 0.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int TRVLibraryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRVLibraryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const LibraryRecording &r = m_rows.at(m_shown.at(index.row()));
    // The two own roles answer for any column of the row.
    if (role == PathRole)
        return m_folder + QLatin1Char('/') + r.path;
    if (role == ImpactsRole)
        return r.impactCount;
    if (role == Qt::ForegroundRole && index.column() == FileColumn && r.impactCount > 0)
        return QColor(Qt::red);
    if (role != Qt::DisplayRole)
        return {};
    const QDateTime start = r.start ? QDateTime::fromSecsSinceEpoch(*r.start, Qt::UTC) : QDateTime();
    switch (index.column()) {
    case SaveModeColumn:
        // Modes other than 2 and 1 are shown as the "always" kind.
        return trText(r.mode == 2 ? "media.event" : r.mode == 1 ? "media.motion" : "media.always");
    case DateColumn:
        return start.isValid() ? start.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    case TimeColumn:
        return start.isValid() ? start.toString(QStringLiteral("HH:mm:ss")) : QString();
    case FileColumn:
        return r.name;
    default:
        return {};
    }
}

QVariant TRVLibraryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // In the order of Column, whose values index this array.
    static const char *const kKeys[] = { "filelist.mode", "filelist.date", "filelist.time", "filelist.file" };
    return section >= 0 && section < ColumnCount ? trText(kKeys[section]) : QString();
}
