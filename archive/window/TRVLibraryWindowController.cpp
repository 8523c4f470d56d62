/*
 * Shows one library as a tree of days, a table of recordings and a search panel. openLibrary stops
 * an earlier reindex, opens the index, shows the rows it already holds through reload, then starts
 * a reindex in the background. That worker has its own index object and queues its result to the
 * window's thread, which reloads only when something changed. The chosen day lives in the model:
 * the tree sets it, and reload carries it over when the tree is rebuilt.
 */
#include "TRVLibraryWindowController.h"

#include "ui_TRVLibraryWindowController.h"

#include "TRVLibraryIndex.h"
#include "TRVLibraryListModel.h"
#include "TRVLibrarySearchPanel.h"
#include "TRVTexts.h"

#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr int kDayRole = Qt::UserRole + 1; // QDate; absent on "All days" and the years
// Needed beside the date because undated recordings form a day with a null date, which looks the
// same as an item without one.
constexpr int kHasDayRole = Qt::UserRole + 2;
} // namespace

TRVLibraryWindowController::TRVLibraryWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::TRVLibraryWindowController>())
    , m_model(new TRVLibraryListModel(this))
    , m_search(new TRVLibrarySearchPanel(this))
{
    m_ui->setupUi(this);
    setWindowTitle(trText("archive.open_library"));
    m_ui->searchLayout->addWidget(m_search);
    m_ui->recordingTable->setModel(m_model);
    m_ui->recordingTable->verticalHeader()->hide();
    m_ui->recordingTable->horizontalHeader()->setStretchLastSection(true);
    m_ui->splitter->setStretchFactor(1, 3);
    connect(m_ui->dayTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // "All days", a year and no item at all lift the day filter.
        if (!item || !item->data(0, kHasDayRole).toBool())
            m_model->setDay(std::nullopt);
        else
            m_model->setDay(item->data(0, kDayRole).toDate());
    });
    // A row of the table opens at its beginning, whereas a search result brings its own second.
    connect(m_ui->recordingTable, &QAbstractItemView::activated, this,
        [this](const QModelIndex &index) { emit recordingActivated(m_model->pathAt(index.row()), 0.0); });
    connect(m_search, &TRVLibrarySearchPanel::recordingActivated, this,
        &TRVLibraryWindowController::recordingActivated);
}

TRVLibraryWindowController::~TRVLibraryWindowController()
{
    // Set before the wait, so the worker can stop early instead of going through the whole
    // library.
    if (m_cancelReindex)
        m_cancelReindex->store(true);
    m_reindex.waitForFinished();
}

bool TRVLibraryWindowController::openLibrary(const QString &folder, QString *error)
{
    // The earlier worker has to be gone before another index is opened. Its flag stays true, which
    // also voids a result it has already queued.
    if (m_cancelReindex)
        m_cancelReindex->store(true);
    m_reindex.waitForFinished();
    auto index = std::make_unique<TRVLibraryIndex>(folder);
    QString why;
    // Nothing shown has been replaced yet, so after a failure the window keeps the library it had.
    if (!index->open(&why)) {
        if (error)
            *error = trText("archive.library_error").arg(why);
        return false;
    }
    m_folder = index->libraryFolder();
    m_indexNeedsReindex = index->needsReindex();
    // The panel lets go first, because the assignment below destroys the old index it points to.
    m_search->setIndex(nullptr);
    m_index = std::move(index);
    m_search->setIndex(m_index.get());
    setWindowTitle(trText("archive.open_library") + QStringLiteral(" — ") + QDir(m_folder).dirName());
    reload();
    startReindex();
    return true;
}

void TRVLibraryWindowController::reload()
{
    // Taken before fillDays throws the tree's items away; selectDay then looks for the same day
    // among the new ones.
    const std::optional<QDate> day = m_model->day();
    m_model->setLibrary(m_folder, m_index->listRecordings());
    fillDays();
    selectDay(day);
    emit libraryLoaded(int(m_model->allRecordings().size()));
}

void TRVLibraryWindowController::fillDays()
{
    // Clearing and filling can change the current item, and the connected slot would then reset
    // the model's day.
    const QSignalBlocker blocker(m_ui->dayTree);
    m_ui->dayTree->clear();
    auto *all = new QTreeWidgetItem(
        { trText("archive.all_days") + QStringLiteral(" (%1)").arg(m_model->allRecordings().size()) });
    m_ui->dayTree->addTopLevelItem(all);
    QTreeWidgetItem *year = nullptr;
    for (const auto &[date, count] : m_model->days()) {
        const QString yearText = date.isValid() ? QString::number(date.year()) : QStringLiteral("—");
        // The days come sorted, so comparing with the last year is enough: 2023-12-31, 2024-01-01
        // and 2024-01-02 give 2023 with one child and 2024 with two. Undated recordings stand
        // under a dash, ahead of the years.
        if (!year || year->text(0) != yearText) {
            year = new QTreeWidgetItem({ yearText });
            m_ui->dayTree->addTopLevelItem(year);
            year->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(
            { (date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("—"))
                + QStringLiteral(" (%1)").arg(count) });
        item->setData(0, kDayRole, date);
        item->setData(0, kHasDayRole, true);
        year->addChild(item);
    }
    m_ui->dayTree->expandAll();
}

void TRVLibraryWindowController::selectDay(const std::optional<QDate> &day)
{
    // "All days" is the fallback, also for a day that no longer holds recordings. The search
    // starts at 1 to pass over it.
    QTreeWidgetItem *target = m_ui->dayTree->topLevelItem(0);
    if (day) {
        for (int i = 1; i < m_ui->dayTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *year = m_ui->dayTree->topLevelItem(i);
            for (int j = 0; j < year->childCount(); ++j)
                if (year->child(j)->data(0, kDayRole).toDate() == *day)
                    target = year->child(j);
        }
    }
    // The tree signals only a change of current item. If the target is current already, the model
    // is set here; otherwise setCurrentItem does it through the connected slot.
    if (m_ui->dayTree->currentItem() == target)
        m_model->setDay(target && target->data(0, kHasDayRole).toBool() ? day : std::nullopt);
    else
        m_ui->dayTree->setCurrentItem(target);
}

// Follows the table: the shown rows in their order, narrowed by the chosen day. allMedias ignores
// the day.
QVector<TRVMediaPtr> TRVLibraryWindowController::medias() const
{
    QVector<TRVMediaPtr> list;
    list.reserve(m_model->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        list << TRVMedia::mediaWithCleanPath(m_model->pathAt(row));
    return list;
}

const QVector<LibraryRecording> &TRVLibraryWindowController::allRecordings() const
{
    return m_model->allRecordings();
}

QVector<TRVMediaPtr> TRVLibraryWindowController::allMedias() const
{
    QVector<TRVMediaPtr> list;
    const QVector<LibraryRecording> &rows = m_model->allRecordings();
    list.reserve(rows.size());
    const QString prefix = m_folder + QLatin1Char('/');
    for (const LibraryRecording &row : rows)
        list << TRVMedia::mediaWithCleanPath(prefix + row.path);
    return list;
}

void TRVLibraryWindowController::startReindex()
{
    m_reindexing = true;
    // Each run gets its own flag, so starting a new one cannot revive a cancelled worker.
    m_cancelReindex = std::make_shared<std::atomic_bool>(false);
    const std::shared_ptr<std::atomic_bool> cancel = m_cancelReindex;
    const QPointer<TRVLibraryWindowController> self(this);
    // Copied so that the worker reads no member of the window.
    const QString folder = m_folder;
    m_reindex = QtConcurrent::run([self, cancel, folder] {
        // A connection of its own: the index is used on one thread at a time.
        TRVLibraryIndex index(folder);
        QString error;
        bool changed = false;
        if (index.open(&error)) {
            const ReindexOutcome outcome = reindexLibrary(index, cancel.get());
            changed = outcome.added + outcome.removed + outcome.changed > 0;
        }
        // Posted even when the index could not be opened, so that the reindexing state ends then
        // too.
        QMetaObject::invokeMethod(
            self,
            [self, cancel, changed] {
                // Checked on the window's thread, where openLibrary sets the flag: a result queued
                // for the former library is dropped instead of reloading the new one.
                if (!self || cancel->load())
                    return;
                self->m_reindexing = false;
                self->m_indexNeedsReindex = false;
                // With nothing added, removed or changed, the tree and the table are left alone.
                if (changed)
                    self->reload();
                emit self->reindexFinished();
            },
            Qt::QueuedConnection);
    });
}
