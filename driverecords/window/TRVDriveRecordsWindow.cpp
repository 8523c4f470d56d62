/*
 * Hosts the two viewers as tabs and decides when each one is told to show its file. The paths
 * reach the viewers from the constructor or from a background finder; until the finder's result is
 * handed over, tab changes are ignored. Showing the window, switching tabs and the end of a search
 * lead to currentTabChanged(), which puts the viewer left behind to the back, records the new tab
 * and calls showRecords(). m_currentTab stays -1 until then, which is how showEvent() knows that
 * no viewer has been started yet.
 */
#include "TRVDriveRecordsWindow.h"

#include "TRVLoadingSheet.h"
#include "TRVSettingForFlashDataViewController.h"
#include "TRVSettingForObdDriveInfoViewController.h"
#include "TRVTexts.h"
#include "ui_TRVDriveRecordsWindow.h"

#include <QApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QWindow>
#include <QtConcurrent>

#include <algorithm>

TRVDriveRecordsWindow::TRVDriveRecordsWindow(
    const QString &flashDataPath, const QString &obdPath, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::TRVDriveRecordsWindow>())
{
    m_ui->setupUi(this);
    setWindowTitle(trText("setting.information"));
    m_ui->tabView->setTabText(0, trText("setting.information"));
    m_ui->tabView->setTabText(1, QStringLiteral("OBD"));
    // The sheet is made before the viewers receive this window as their host, since showLoading()
    // and hideLoading() use it without a null check.
    m_loadingSheet = new TRVLoadingSheet(this);
    for (int i = 0; i < m_ui->tabView->count(); ++i) {
        viewerAt(i)->setMainController(this);
        // Newly read records may need wider columns, so the window is fitted again; false keeps it
        // from being recentred.
        connect(viewerAt(i), &TRVDriveRecordViewController::recordsLoaded, this, [this] {
            if (isVisible())
                fitToScreen(false);
        });
    }
    flashDataViewController()->setM_FlashDataFilePath(flashDataPath);
    obdDriveInfoViewController()->setM_FlashDataFilePath(obdPath);
    // Connected after setupUi(), so an index change made while the form is built starts no viewer.
    connect(m_ui->tabView, &QTabWidget::currentChanged, this, &TRVDriveRecordsWindow::currentTabChanged);
    connect(&m_finding, &QFutureWatcherBase::finished, this, &TRVDriveRecordsWindow::didFindFiles);
}

TRVDriveRecordsWindow::~TRVDriveRecordsWindow() = default;

TRVSettingForFlashDataViewController *TRVDriveRecordsWindow::flashDataViewController() const
{
    return m_ui->flashDataViewController;
}

TRVSettingForObdDriveInfoViewController *TRVDriveRecordsWindow::obdDriveInfoViewController() const
{
    return m_ui->obdDriveInfoViewController;
}

TRVDriveRecordViewController *TRVDriveRecordsWindow::viewerAt(int index) const
{
    // An index outside the tabs, such as the initial -1 of m_currentTab, gives a null widget and
    // so a null viewer; callers rely on this instead of checking the index.
    return qobject_cast<TRVDriveRecordViewController *>(m_ui->tabView->widget(index));
}

void TRVDriveRecordsWindow::findFilesFirst(std::function<DriveRecordPaths()> finder)
{
    // While this is set, currentTabChanged() returns at once, so no viewer starts with a path that
    // is about to be replaced.
    m_findingFiles = true;
    m_finding.setFuture(QtConcurrent::run(std::move(finder)));
    if (isVisible())
        showLoading(QStringLiteral("Loading..."));
}

void TRVDriveRecordsWindow::didFindFiles()
{
    // The order matters. The flag must be down and both paths set before currentTabChanged() runs,
    // or it would return early or show an old path. hideLoading() also comes first: it only
    // requests a stop, which a following showLoading() cancels, whereas calling it last would end
    // the sheet of a read just begun.
    const DriveRecordPaths paths = m_finding.result();
    m_findingFiles = false;
    flashDataViewController()->setM_FlashDataFilePath(paths.flashData);
    obdDriveInfoViewController()->setM_FlashDataFilePath(paths.obd);
    hideLoading();
    if (isVisible())
        currentTabChanged(m_ui->tabView->currentIndex());
}

void TRVDriveRecordsWindow::showLoading(const QString &text)
{
    m_loadingSheet->showLoading(text);
}

void TRVDriveRecordsWindow::hideLoading()
{
    m_loadingSheet->hideLoading();
}

void TRVDriveRecordsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is laid out but not yet on screen: sized and placed now, it appears where it stays.
    if (!event->spontaneous() && !m_placed) {
        // Set once and not cleared, so later shows leave the window where the user put it.
        m_placed = true;
        fitToScreen(true);
    }
    // As a settings tab: a viewer is given the record when it becomes current, the first time
    // once the window is on screen (its alerts need the window).
    if (event->spontaneous() || m_currentTab >= 0)
        return;
    // findFilesFirst() raises no sheet over a hidden window, so a search still running gets it
    // here; didFindFiles() then starts the current tab.
    if (m_findingFiles)
        showLoading(QStringLiteral("Loading..."));
    else
        currentTabChanged(m_ui->tabView->currentIndex());
}

void TRVDriveRecordsWindow::hideEvent(QHideEvent *event)
{
    // m_currentTab is kept, so the next show returns early in showEvent() and does not start the
    // viewer again.
    if (TRVDriveRecordViewController *viewer = viewerAt(m_currentTab))
        viewer->onHide();
    QWidget::hideEvent(event);
}

void TRVDriveRecordsWindow::fitToScreen(bool place)
{
    // Asks the tab widget rather than m_currentTab, which is still -1 when the window is first
    // fitted.
    const TRVDriveRecordViewController *viewer = viewerAt(m_ui->tabView->currentIndex());
    if (!viewer)
        return;
    // The active window may be this one, and centring it over itself would mean nothing; it then
    // counts as having no window beneath.
    QWidget *over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    if (over == this)
        over = nullptr;
    QScreen *screen = over ? over->screen() : this->screen();
    if (!screen)
        return;
    // The available area has to hold the frame too, so the frame's margins are taken off before
    // the inner size is limited. Without a native window they count as zero.
    const QRect available = screen->availableGeometry();
    const QWindow *handle = windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    const int maxWidth = available.width() - frame.left() - frame.right();
    const int maxHeight = available.height() - frame.top() - frame.bottom();

    // Everything beside the table keeps its width: a window of 800 with a table of 760 and columns
    // needing 1000 wants 800 - 760 + 1000 = 1040. The minimum size is applied last and wins even
    // over the screen's limit.
    const int wanted = width() - viewer->tableView()->width() + viewer->contentWidth();
    // Grows only: a width the user chose stays unless the screen is narrower.
    const QSize size(std::max(std::min(std::max(wanted, width()), maxWidth), minimumWidth()),
        std::max(std::min(height(), maxHeight), minimumHeight()));
    // pos() is the frame's corner, also before the window is first on screen.
    const QPoint corner = pos();
    QRect frameRect(corner, size.grownBy(frame));
    // A place the caller chose is kept, as far as the screen allows.
    if (place && !testAttribute(Qt::WA_Moved))
        frameRect.moveCenter(over ? over->frameGeometry().center() : available.center());
    // Right and bottom first, so that a window larger than the screen keeps its top-left corner on it.
    frameRect.moveRight(std::min(frameRect.right(), available.right()));
    frameRect.moveBottom(std::min(frameRect.bottom(), available.bottom()));
    frameRect.moveLeft(std::max(frameRect.left(), available.left()));
    frameRect.moveTop(std::max(frameRect.top(), available.top()));
    if (size != this->size())
        resize(size);
    if (frameRect.topLeft() != corner)
        move(frameRect.topLeft());
}

void TRVDriveRecordsWindow::currentTabChanged(int index)
{
    if (m_findingFiles)
        return;
    // On the first call m_currentTab is -1 and there is no previous viewer. A repeated call for
    // the same tab must not close that viewer's map window.
    if (TRVDriveRecordViewController *previous = viewerAt(m_currentTab); previous && m_currentTab != index)
        previous->onHide();
    m_currentTab = index;
    if (m_placed && isVisible())
        fitToScreen(false);
    if (TRVDriveRecordViewController *viewer = viewerAt(index))
        viewer->showRecords();
}

QWidget *makeDriveRecordsWindow(const QString &flashDataPath, const QString &obdPath)
{
    // The window gets no parent, so its lifetime is left to the caller.
    return new TRVDriveRecordsWindow(flashDataPath, obdPath);
}
