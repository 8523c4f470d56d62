/*
 * Turns the panel's fields into one of two index queries and lists what comes back. With a place
 * typed, search asks for the drives passing within the radius and applies the dates and the impact
 * choice itself; without one, the index gets them as a LibraryFilter. Each result carries its path
 * and a number of seconds in item roles, which activateCurrent reads to ask for the recording. The
 * index is borrowed, and without one search just empties the list and emits nothing.
 */
#include "TRVLibrarySearchPanel.h"

#include "ui_TRVLibrarySearchPanel.h"

#include "TRVLibraryIndex.h"
#include "TRVTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>

#include <cmath>

namespace {

QString cameraTime(qint64 second)
{
    return QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Takes "latitude, longitude" in degrees with a decimal point: "48.85, 2.29" passes, while "48,85,
// 2,29" splits into four parts and is refused. The outputs may be written even when the result is
// false, so they count only on true.
bool parsePlace(const QString &text, double *latitude, double *longitude)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool okLat = false, okLon = false;
    *latitude = parts.at(0).trimmed().toDouble(&okLat);
    *longitude = parts.at(1).trimmed().toDouble(&okLon);
    // Written as "at most" so that a parsed "nan" fails too, since its comparisons are false.
    return okLat && okLon && std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180;
}

} // namespace

TRVLibrarySearchPanel::TRVLibrarySearchPanel(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TRVLibrarySearchPanel>())
{
    m_ui->setupUi(this);
    m_ui->fromCheck->setText(trText("archive.from"));
    m_ui->toCheck->setText(trText("archive.to"));
    m_ui->impactsCheck->setText(trText("archive.impacts_only"));
    m_ui->nearLabel->setText(trText("archive.near"));
    m_ui->radiusSpin->setToolTip(trText("archive.radius"));
    m_ui->searchButton->setText(trText("archive.search"));
    m_ui->resultList->setHeaderLabels(
        { trText("filelist.date"), trText("filelist.file"), trText("archive.radius") });
    const QDate today = QDate::currentDate();
    m_ui->fromEdit->setDate(today.addMonths(-1));
    m_ui->toEdit->setDate(today);
    // toggled fires only on a change, so the initial disabled state has to be set by hand. Until
    // its box is ticked, a date does not limit the search.
    m_ui->fromEdit->setEnabled(false);
    m_ui->toEdit->setEnabled(false);
    connect(m_ui->fromCheck, &QCheckBox::toggled, m_ui->fromEdit, &QWidget::setEnabled);
    connect(m_ui->toCheck, &QCheckBox::toggled, m_ui->toEdit, &QWidget::setEnabled);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &TRVLibrarySearchPanel::search);
    connect(m_ui->nearEdit, &QLineEdit::returnPressed, this, &TRVLibrarySearchPanel::search);
    connect(m_ui->resultList, &QTreeWidget::itemActivated, this, &TRVLibrarySearchPanel::activateCurrent);
}

TRVLibrarySearchPanel::~TRVLibrarySearchPanel() = default;

void TRVLibrarySearchPanel::setIndex(const TRVLibraryIndex *index)
{
    // The old results came from the previous index, so they go with it. The caller must pass null
    // or another index before destroying this one.
    m_index = index;
    m_ui->resultList->clear();
    m_ui->messageLabel->clear();
}

void TRVLibrarySearchPanel::setNearPoint(double latitude, double longitude)
{
    // Written with a decimal point whatever the locale, as parsePlace needs to read it back. Six
    // decimals of a degree of latitude are about 0.11 m.
    m_ui->nearEdit->setText(QStringLiteral("%1, %2").arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6));
    search();
}

int TRVLibrarySearchPanel::resultCount() const
{
    return m_ui->resultList->topLevelItemCount();
}

void TRVLibrarySearchPanel::search()
{
    m_ui->resultList->clear();
    m_ui->messageLabel->clear();
    if (!m_index)
        return;
    LibraryFilter filter;
    if (m_ui->fromCheck->isChecked())
        filter.from = m_ui->fromEdit->date();
    if (m_ui->toCheck->isChecked())
        filter.to = m_ui->toEdit->date();
    filter.impactsOnly = m_ui->impactsCheck->isChecked();

    // Collected first and handed to the tree in one step, which then owns them.
    QList<QTreeWidgetItem *> items;
    auto add = [&](const QString &when, const QString &path, double seconds, const QString &distance) {
        auto *item = new QTreeWidgetItem({ when, QFileInfo(path).fileName(), distance });
        item->setData(0, kPathRole, path);
        item->setData(0, kSecondsRole, seconds);
        items << item;
    };
    const QString place = m_ui->nearEdit->text().trimmed();
    if (!place.isEmpty()) {
        double latitude = 0, longitude = 0;
        if (!parsePlace(place, &latitude, &longitude)) {
            m_ui->messageLabel->setText(trText("archive.bad_position"));
            emit searched(0);
            return;
        }
        for (const DrivePass &pass : m_index->drivesNear(latitude, longitude, m_ui->radiusSpin->value())) {
            // The day is that of the passing moment, in UTC. Both ends are inclusive: with from
            // and to on the same date, a pass at 23:59:59 of that date stays.
            const QDate day = QDateTime::fromSecsSinceEpoch(pass.momentSecond, Qt::UTC).date();
            if ((filter.from && day < *filter.from) || (filter.to && day > *filter.to))
                continue;
            // Asked of the whole drive, so an impact far from the place also lets the pass
            // through.
            if (filter.impactsOnly && !m_index->driveHoldsImpact(pass.driveId))
                continue;
            add(cameraTime(pass.momentSecond), pass.recordingPath, pass.secondsIntoRecording,
                QStringLiteral("%1 m").arg(qRound(pass.meters)));
        }
        if (items.isEmpty())
            m_ui->messageLabel->setText(trText("archive.no_drives_near"));
    } else {
        // These have no moment of their own and open at second 0, with the distance left empty. An
        // undated recording gets an empty time.
        for (const LibraryRecording &r : m_index->recordings(filter))
            add(r.start ? cameraTime(*r.start) : QString(), m_index->absolutePath(r.path), 0, QString());
        m_ui->messageLabel->setText(trText("archive.recordings_count").arg(items.size()));
    }
    m_ui->resultList->addTopLevelItems(items);
    // Makes the first result current, the item activateCurrent works on.
    if (!items.isEmpty())
        m_ui->resultList->setCurrentItem(items.first());
    emit searched(int(items.size()));
}

void TRVLibrarySearchPanel::activateCurrent()
{
    const QTreeWidgetItem *item = m_ui->resultList->currentItem();
    if (item)
        emit recordingActivated(item->data(0, kPathRole).toString(), item->data(0, kSecondsRole).toDouble());
}
