/*
 * Turns a list of recordings into table cells: text, icons, colours and tooltips, chosen by column
 * and role in data(). The recordings come in through setMedias(), which resets the model. Impact
 * and damage marks are sets of row numbers laid over that list, so they must be set again after it
 * is replaced, while repaired copies are keyed by path and outlive it. The setters for marks and
 * copies store the new state first and then signal the affected rows, so a view asks data() again
 * for those alone.
 */
#include "TRVMediaListModel.h"

#include "NativePath.h"

#include "ResourceImages.h"
#include "TRVMediaList.h"
#include "TRVTexts.h"

#include <QColor>
#include <QFont>
#include <QPainter>

namespace {

// In pixels like the view's fixed row height, so the text keeps its proportion to the row.
constexpr int kCellFontPixels = 11;

} // namespace

// The names must stay in the order of the Column enum, because headerData() indexes them by
// section.
TRVMediaListModel::TRVMediaListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_columnNames { trText("filelist.mode"), trText("filelist.date"), trText("filelist.time"),
        trText("filelist.file") }
{ }

void TRVMediaListModel::reload(const TRVMediaList &list)
{
    setMedias(list.medias());
}

// The row sets are cleared within the reset because their numbers point into the old list: a mark
// on row 3 would otherwise land on whatever recording is third from the top plus one now. Views
// that read again after endResetModel() find the new rows unmarked.
void TRVMediaListModel::setMedias(const QVector<TRVMediaPtr> &medias)
{
    beginResetModel();
    m_medias = medias;
    m_impactRows.clear();
    m_damagedRows.clear();
    endResetModel();
}

// Null for a row outside the list, including the -1 of an invalid index; data() and repairedCopy()
// rely on this as their range check.
TRVMediaPtr TRVMediaListModel::mediaAtRow(int row) const
{
    if (row < 0 || row >= m_medias.size())
        return nullptr;
    return m_medias.at(row);
}

void TRVMediaListModel::setImpactRows(const QSet<qint64> &rows)
{
    if (rows == m_impactRows)
        return;
    // The rows in one set but not in both: going from {2, 5} to {5, 9} gives {2, 9}, so row 5 is
    // not repainted.
    const QSet<qint64> changed = (rows - m_impactRows) + (m_impactRows - rows);
    // Stored before the signals, since a directly connected slot may call data() while dataChanged
    // is being emitted.
    m_impactRows = rows;
    // A row outside the list stays in the set but gets no signal, as there is no cell to name. The
    // range test comes before the narrowing to int.
    for (const qint64 row : changed)
        if (row >= 0 && row < m_medias.size())
            emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
}

// Works like setImpactRows(): the new set is stored, then the rows whose mark differs are
// signalled.
void TRVMediaListModel::setDamagedRows(const QSet<qint64> &rows)
{
    if (rows == m_damagedRows)
        return;
    const QSet<qint64> changed = (rows - m_damagedRows) + (m_damagedRows - rows);
    m_damagedRows = rows;
    for (const qint64 row : changed) {
        if (row >= 0 && row < m_medias.size())
            emit dataChanged(index(int(row), 0), index(int(row), ColumnCount - 1));
    }
}

// A later copy for the same path replaces the earlier one. A path that is not in the list is
// stored too and shows up once a reload brings that recording.
void TRVMediaListModel::setRepairedCopy(const QString &recordingPath, const QString &copyPath)
{
    m_repairedCopies.insert(recordingPath, copyPath);
    // The scan does not stop at the first match, so a path listed twice has both rows refreshed.
    for (int row = 0; row < m_medias.size(); ++row) {
        if (m_medias.at(row)->path() == recordingPath)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

// An empty string stands both for a row outside the list and for a recording without a copy.
QString TRVMediaListModel::repairedCopy(int row) const
{
    const TRVMediaPtr media = mediaAtRow(row);
    return media ? m_repairedCopies.value(media->path()) : QString();
}

int TRVMediaListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children; Qt expects zero for them.
    return parent.isValid() ? 0 : int(m_medias.size());
}

int TRVMediaListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRVMediaListModel::data(const QModelIndex &index, int role) const
{
    const TRVMediaPtr media = mediaAtRow(index.row());
    if (!media || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(*media, index.column());
    case Qt::ToolTipRole:
        // Damage comes first and applies to the whole row, so a row with both marks shows the
        // damage text even over its file name.
        if (isDamaged(index.row()))
            return trText("filelist.damaged");
        if (index.column() == FileColumn && holdsImpact(index.row()))
            return QString(displayText(*media, index.column()).toString() + QLatin1Char('\n')
                + trText("filelist.impact"));
        return displayText(*media, index.column());
    case ImpactRole:
        return holdsImpact(index.row());
    case DamagedRole:
        return isDamaged(index.row());
    case RepairedCopyRole:
        return repairedCopy(index.row());
    case Qt::ForegroundRole:
        if (index.column() == FileColumn && holdsImpact(index.row()))
            return QColor(0xe0, 0x30, 0x30);
        return QVariant();
    case Qt::DecorationRole:
        // The impact dot and the damage icon sit in different columns, so a row with both marks
        // shows both.
        if (index.column() == FileColumn && holdsImpact(index.row()))
            return impactIcon();
        // Takes precedence over the division icon. IconNameRole below makes the same choice in the
        // same order and has to change with it.
        if (index.column() == SaveModeColumn && isDamaged(index.row()))
            return damagedIcon();
        if (index.column() == SaveModeColumn) {
            const QPixmap icon = divisionIcon(media->mediaDivision());
            // A null pixmap becomes an empty variant, so the cell has no decoration at all for an
            // unknown division.
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return QVariant();
    case IconNameRole:
        if (index.column() == SaveModeColumn && isDamaged(index.row()))
            return QStringLiteral("car_damaged");
        return index.column() == SaveModeColumn ? divisionIconName(media->mediaDivision()) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == FileColumn ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(kCellFontPixels);
        return font;
    }
    default:
        return QVariant();
    }
}

QPixmap TRVMediaListModel::damagedIcon()
{
    // Made at the first call and then shared by all models; a QPixmap must not be created before
    // the GUI application exists, which rules out a global.
    static const QPixmap icon = imageNamed(QStringLiteral("car_damaged"));
    return icon;
}

// A red dot before the file name.
QPixmap TRVMediaListModel::impactIcon()
{
    static const QPixmap icon = [] {
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xe0, 0x30, 0x30));
        // The 8 pixel circle leaves one pixel free on each side of the 10 pixel pixmap, so its
        // smoothed edge is not cut off.
        painter.drawEllipse(QRectF(1, 1, 8, 8));
        return pixmap;
    }();
    return icon;
}

QVariant TRVMediaListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which leaves a section that is
    // valid for m_columnNames below.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columnNames.at(section);
    case IdentifierRole:
        return columnIdentifier(section);
    case Qt::TextAlignmentRole:
        return section == FileColumn ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

Qt::ItemFlags TRVMediaListModel::flags(const QModelIndex &index) const
{
    // An invalid index means the area outside the cells, the one place where the model allows
    // drops. TRVMediaListView's own drag handlers do not consult these flags.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Fixed names that stay the same in all languages, unlike the translated titles of DisplayRole.
QString TRVMediaListModel::columnIdentifier(int column)
{
    switch (column) {
    case SaveModeColumn:
        return QStringLiteral("saveMode");
    case DateColumn:
        return QStringLiteral("date");
    case TimeColumn:
        return QStringLiteral("time");
    case FileColumn:
        return QStringLiteral("file");
    default:
        return QString();
    }
}

QString TRVMediaListModel::divisionText(int division)
{
    switch (division) {
    case TRVMedia::Always:
        return trText("media.always");
    case TRVMedia::Motion:
        return trText("media.motion");
    case TRVMedia::Event:
        return trText("media.event");
    default:
        return trText("media.unknown");
    }
}

QString TRVMediaListModel::divisionIconName(int division)
{
    switch (division) {
    case TRVMedia::Always:
        return QStringLiteral("car_alwa");
    case TRVMedia::Motion:
        return QStringLiteral("car_motion");
    case TRVMedia::Event:
        return QStringLiteral("car_event");
    default:
        return QString();
    }
}

QString TRVMediaListModel::dateText(const TRVMedia &media)
{
    // A year below 1 counts as no known date and leaves the cell empty. Otherwise 2024, 3, 7 gives
    // "2024-03-07".
    if (media.year() < 1)
        return QString();
    return QString::asprintf("%04d-%02d-%02d", media.year(), media.month(), media.day());
}

QString TRVMediaListModel::timeText(const TRVMedia &media)
{
    // Tests the year, as dateText() does, because 00:00:00 is a valid time and cannot mark a
    // missing one.
    if (media.year() < 1)
        return QString();
    return QString::asprintf("%02d:%02d:%02d", media.hour(), media.minute(), media.second());
}

QVariant TRVMediaListModel::displayText(const TRVMedia &media, int column) const
{
    switch (column) {
    case SaveModeColumn:
        return divisionText(media.mediaDivision());
    case DateColumn:
        return dateText(media);
    case TimeColumn:
        return timeText(media);
    case FileColumn:
        return displayPath(media.fileName());
    default:
        return QVariant();
    }
}

QPixmap TRVMediaListModel::divisionIcon(int division) const
{
    // Loaded on first use from a const method, hence the mutable members.
    if (!m_iconsLoaded) {
        m_iconsLoaded = true;
        // Appended in enum order, so at(division) finds the right icon as long as Always is 0 and
        // the values up to Event have no gaps.
        for (int d = TRVMedia::Always; d <= TRVMedia::Event; ++d)
            m_icons.append(imageNamed(divisionIconName(d)));
    }
    if (division < 0 || division >= m_icons.size())
        return QPixmap();
    return m_icons.at(division);
}
