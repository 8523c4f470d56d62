/*
 * Runs one drive-record view: choosing a file, reading it into the table model, exporting the
 * table as CSV and showing a row's position on a map. Reading and writing run on worker threads
 * through QtConcurrent, and the two watchers bring the results back to this object's thread, where
 * the widgets are touched. m_busy is set before a job starts and cleared in its finishing handler,
 * so a read and an export do not overlap. awakeFromNib has to come before the loading and export
 * calls, because it supplies the table view they work on.
 */
#include "TRVDriveRecordViewController.h"

#include "NmeaPosition.h"
#include "SystemHelpers.h"
#include "TRVDriveRecordTableModel.h"
#include "TRVLoadingSheetHost.h"
#include "TRVLog.h"
#include "TRVMapWindowController.h"
#include "TRVTexts.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>

namespace {

constexpr int kCellFontPoints = 11;
constexpr int kSavedAlertDelayMs = 500;

// Writes the table's CSV through a file that replaces the old one only once it is complete.
QString writeCsvFile(
    const std::shared_ptr<const DriveRecordTable> &table, const QStringList &titles, const QString &path)
{
    // Runs on a worker thread, so it works only on its arguments and no widget. A null string
    // means success, and any other result is the reason for the failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as a failure: 4095 of 4096 bytes gives false.
    const bool written = table->writeCsv(titles, [&file](const char *data, std::size_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    });
    if (!written) {
        // The reason is fetched before the write is cancelled. The fallback text matters, since a
        // null reason would be taken for success by didWriteCSVFile.
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason.isEmpty() ? QStringLiteral("write error") : reason;
    }
    // The old file is replaced only here, and this step can fail even after every write succeeded.
    if (!file.commit())
        return file.errorString();
    return QString();
}

} // namespace

TRVDriveRecordViewController::TRVDriveRecordViewController(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_exportFolder(QDir::homePath())
    , m_mapLanguage(TRVMapWindowController::storedInterfaceLanguage())
{
    m_model = new TRVDriveRecordTableModel(m_kind.columns, m_kind.columnCount, this);
    // Connected once, before any future is set, so that no finished signal is missed. The write
    // watcher is connected anew for each export instead.
    connect(&m_readWatcher, &QFutureWatcherBase::finished, this,
        &TRVDriveRecordViewController::didReadFlashDataFile);
}

TRVDriveRecordViewController::~TRVDriveRecordViewController()
{
    // A read or an export still running keeps only its own data; nothing of this view is touched.
    m_readWatcher.disconnect(this);
    m_writeWatcher.disconnect(this);
}

void TRVDriveRecordViewController::awakeFromNib(const Views &views)
{
    m_tableView = views.tableView;
    m_openButton = views.openButton;
    m_exportButton = views.exportButton;

    // The model must be set before fitColumnsToContents, as the header has no sections to resize
    // without it.
    m_tableView->setModel(m_model);
    QFont cellFont = m_tableView->font();
    cellFont.setPointSize(kCellFontPoints);
    m_tableView->setFont(cellFont);
    QHeaderView *header = m_tableView->horizontalHeader();
    header->setFont(font());
    header->setDefaultAlignment(Qt::AlignCenter);
    // Rows of one height: a view of a million rows then needs no measuring.
    QHeaderView *rows = m_tableView->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The height follows the cell font, with 6 pixels to spare: a font 14 pixels high gives rows
    // of 20.
    rows->setDefaultSectionSize(QFontMetrics(cellFont).height() + 6);
    rows->hide();
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setWordWrap(false);
    fitColumnsToContents();

    m_openButton->setText(trText("open"));
    m_exportButton->setText(trText("export"));
    connect(m_openButton, &QPushButton::clicked, this, &TRVDriveRecordViewController::openFileDialog);
    connect(m_exportButton, &QPushButton::clicked, this, &TRVDriveRecordViewController::onSaveCSVFile);
    connect(m_tableView, &QTableView::doubleClicked, this,
        [this](const QModelIndex &index) { doubleClickTableRow(index.row()); });
}

// Each column gets the largest of three widths, so the one in the column table is a minimum: 38
// from the table, 45 for the title and 52 for the cells give 52. Needs calling again after new
// records arrive.
void TRVDriveRecordViewController::fitColumnsToContents()
{
    QHeaderView *header = m_tableView->horizontalHeader();
    for (int column = 0; column < m_kind.columnCount; ++column) {
        // The table measures only the rows near the top: a long file costs no more than a short one.
        const QAbstractItemView *view = m_tableView;
        // Called through the base class because sizeHintForColumn is public there but protected in
        // QTableView.
        const int cells = m_model->rowCount() > 0 ? view->sizeHintForColumn(column) : 0;
        header->resizeSection(
            column, std::max({ m_model->columnWidth(column), header->sectionSizeHint(column), cells }));
    }
}

// Counts the frame on both sides and the vertical scroll bar even while it is hidden, so the width
// still suffices once enough rows make it appear.
int TRVDriveRecordViewController::contentWidth() const
{
    const int scrollBar = m_tableView->verticalScrollBar()->sizeHint().width();
    return m_tableView->horizontalHeader()->length() + 2 * m_tableView->frameWidth() + scrollBar;
}

void TRVDriveRecordViewController::setMainController(TRVLoadingSheetHost *controller)
{
    m_mainController = controller;
}

void TRVDriveRecordViewController::onHide()
{
    // Destroys the map window; the next double-click on a row makes a new one.
    m_mapWindowController.reset();
}

void TRVDriveRecordViewController::setM_FlashDataFilePath(const QString &path)
{
    m_FlashDataFilePath = path;
}

QFileDialog *TRVDriveRecordViewController::filePanel() const
{
    return m_filePanel;
}

qint64 TRVDriveRecordViewController::flashDataNum() const
{
    return m_model->table() ? m_model->table()->rowCount() : 0;
}

void TRVDriveRecordViewController::showRecords()
{
    if (!m_firstLoad)
        return;
    // Cleared before the file is looked for, so a missing file gives at most one alert and later
    // calls do nothing.
    m_firstLoad = false;
    if (!m_FlashDataFilePath.isEmpty() && QFileInfo::exists(m_FlashDataFilePath))
        loadFlashDataFile();
    else if (m_kind.alertWithoutFile)
        showAlert(window(), QStringLiteral("Alarm"), trText("setting.flashdata.warning"));
}

void TRVDriveRecordViewController::openFileDialog()
{
    m_mapWindowController.reset();
    // m_filePanel serves both the open and the save panel, so one is not opened over the other.
    if (m_busy || m_filePanel)
        return;
    const QString folder
        = m_FlashDataFilePath.isEmpty() ? QDir::homePath() : QFileInfo(m_FlashDataFilePath).absolutePath();
    auto *panel = new QFileDialog(this, trText("open"), folder);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(QStringLiteral("*.%1").arg(QLatin1String(m_kind.extension)));
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString &path) {
        m_FlashDataFilePath = path;
        loadFlashDataFile();
    });
    m_filePanel = panel;
    // Returns at once; the choice arrives through fileSelected. Cancelling sends no such signal
    // and leaves the path and the records as they were.
    panel->open();
}

void TRVDriveRecordViewController::loadFlashDataFile()
{
    if (m_FlashDataFilePath.isEmpty() || m_busy)
        return;
    m_busy = true;
    showLoading(QStringLiteral("Loading..."));
    // The worker gets its own copy of the path, so a later change of the member does not affect a
    // read under way.
    m_readWatcher.setFuture(QtConcurrent::run(m_kind.read, m_FlashDataFilePath));
}

void TRVDriveRecordViewController::didReadFlashDataFile()
{
    const DriveRecordReadOutcome outcome = m_readWatcher.result();
    switch (outcome.status) {
    case DriveRecordReadOutcome::CannotOpen:
        // The records already held stay on show.
        TRVLog() << QStringLiteral("fopen fail:%1").arg(m_FlashDataFilePath);
        break;
    case DriveRecordReadOutcome::TooShort:
        m_bFlashDataAccess = true;
        // The file was opened but holds no table, so the earlier records are cleared rather than
        // left on show as if they were its own.
        m_model->setTable(nullptr);
        TRVLog() << QStringLiteral("not a drive-record file:%1").arg(m_FlashDataFilePath);
        showAlert(window(), QStringLiteral("Alarm"), trText("setting.flashdata.not_record_file"));
        break;
    case DriveRecordReadOutcome::Read:
        m_bFlashDataAccess = true;
        m_model->setTable(outcome.table);
        // Must follow setTable, since the widths are measured on the new rows.
        fitColumnsToContents();
        break;
    }
    // Reached from each of the three cases, so the view does not stay busy after a failed read.
    // The signal comes last, when a slot may already start the next load or export.
    hideLoading();
    m_busy = false;
    emit recordsLoaded();
}

void TRVDriveRecordViewController::onSaveCSVFile()
{
    m_mapWindowController.reset();
    if (flashDataNum() == 0 || m_busy || m_filePanel)
        return;
    openSavePanel();
}

void TRVDriveRecordViewController::openSavePanel()
{
    auto *panel = new QFileDialog(this, trText("export"), m_exportFolder);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(QStringLiteral("CSV (*.csv)"));
    // Completes a name typed without a suffix: trip becomes trip.csv.
    panel->setDefaultSuffix(QStringLiteral("csv"));
    panel->selectFile(QLatin1String(m_kind.exportName) + QStringLiteral(".csv"));
    connect(panel, &QFileDialog::fileSelected, this, &TRVDriveRecordViewController::doWriteCSVFile);
    m_filePanel = panel;
    panel->open();
}

void TRVDriveRecordViewController::doWriteCSVFile(const QString &path)
{
    // The save panel does not block the program, so what onSaveCSVFile checked is checked again
    // when the path arrives.
    if (m_busy || !m_model->table())
        return;
    m_busy = true;
    m_exportFolder = QFileInfo(path).absolutePath();
    showLoading(QStringLiteral("Saving..."));
    // The path is bound into the connection, so each export needs a new one. Without dropping the
    // old one first, a second export would call didWriteCSVFile twice, once with the earlier path.
    m_writeWatcher.disconnect(this);
    connect(&m_writeWatcher, &QFutureWatcherBase::finished, this, [this, path] { didWriteCSVFile(path); });
    // The worker holds a shared pointer to the table and copies of the titles and path, so the
    // data outlives a change of records or the end of this view.
    m_writeWatcher.setFuture(
        QtConcurrent::run(writeCsvFile, m_model->table(), m_model->columnTitles(), path));
}

void TRVDriveRecordViewController::didWriteCSVFile(const QString &path)
{
    const QString error = m_writeWatcher.result();
    hideLoading();
    m_busy = false;
    const bool ok = error.isNull();
    // A file that could not be written is told as such, never as saved.
    const QString message = ok ? trText("msg.saved")
                               : QStringLiteral("%1\n%2\n%3").arg(trText("msg.file_open_fail"), path, error);
    if (!ok)
        TRVWarn() << "CSV export failed:" << path << error;
    // The message and the signal come half a second after the loading sheet is hidden, and m_busy
    // is already clear by then. With this as context, the call is dropped if the view is destroyed
    // in the meantime.
    QTimer::singleShot(kSavedAlertDelayMs, this, [this, ok, message] {
        (ok ? showSuccess : showAlert)(window(), QStringLiteral("TORVA"), message);
        emit csvExportFinished(ok, ok ? QString() : message);
    });
}

void TRVDriveRecordViewController::doubleClickTableRow(int row)
{
    TRVLog() << QStringLiteral("rowNum=%1").arg(row);
    if (row < 0 || row >= flashDataNum())
        return;
    // These numbers hold degrees and minutes together, while the map takes plain degrees: 3730.0
    // is 37 degrees 30 minutes, or 37.5.
    const auto [latitudeNmea, longitudeNmea] = m_model->table()->nmeaPosition(row);
    double latitude = 0.0;
    double longitude = 0.0;
    convertNmeaToDegrees(&latitude, &longitude, latitudeNmea, longitudeNmea);

    // One map window is reused for all rows. It is placed beside this window only when made, so it
    // stays where the user has moved it.
    if (!m_mapWindowController) {
        m_mapWindowController = std::make_unique<TRVMapWindowController>(m_mapLanguage);
        m_mapWindowController->show();
        m_mapWindowController->moveWindowRightBy(window() ? window()->frameGeometry() : QRect());
    } else {
        m_mapWindowController->show();
        m_mapWindowController->raise();
    }
    // If either coordinate is exactly 0, the map window still comes up but is given no position.
    if (latitude != 0.0 && longitude != 0.0)
        m_mapWindowController->updateMapLat(latitude, longitude);
}

// The main controller is optional: without one, loads and exports run the same but show no sheet.
void TRVDriveRecordViewController::showLoading(const QString &text)
{
    if (m_mainController)
        m_mainController->showLoading(text);
}

void TRVDriveRecordViewController::hideLoading()
{
    if (m_mainController)
        m_mainController->hideLoading();
}
