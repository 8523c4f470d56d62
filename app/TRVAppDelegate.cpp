#include "TRVAppDelegate.h"

#include "AppSettingsKeys.h"
#include "CustomWindow.h"
#include "GraphView.h"
#include "InterfaceLanguage.h"
#include "MainWindowCommands.h"
#include "SystemHelpers.h"
#include "TRVCardBar.h"
#include "TRVCardMonitor.h"
#include "TRVCardWatch.h"
#include "TRVCloseGuard.h"
#include "TRVCommandTable.h"
#include "TRVDriveController.h"
#include "TRVErrorAlerts.h"
#include "TRVEvidenceFlows.h"
#include "TRVFormatWindowController.h"
#include "TRVFrameCapture.h"
#include "TRVFullScreenControls.h"
#include "TRVImpactTicks.h"
#include "TRVInsetPlayback.h"
#include "TRVInsetView.h"
#include "TRVLibraryFlow.h"
#include "TRVLog.h"
#include "TRVMainWindowChrome.h"
#include "TRVMapPage.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListPanel.h"
#include "TRVMediaListView.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVRepairFlow.h"
#include "TRVScanNotifier.h"
#include "TRVSettingsFileFlow.h"
#include "TRVSizeReadout.h"
#include "TRVSpeedUnit.h"
#include "TRVTelemetryDisplay.h"
#include "TRVTexts.h"
#include "TRVTimelineAlignment.h"
#include "TRVTrackExportFlow.h"
#include "TRVTransportBar.h"
#include "TRVVideoView.h"
#include "TRVWindowLauncher.h"
#include "WindowFactories.h"
#include "ui_TRVAppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QWebEngineView>

namespace {

// The window's first frame: the smallest size, centred on the screen it is on.
QRect startFrame(const QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize size = TRVPlaybackController::minWindowSize();
    if (!screen)
        return QRect(QPoint(0, 0), size);
    const QRect visible = screen->availableGeometry();
    return QRect(visible.topLeft()
            + QPoint((visible.width() - size.width()) / 2, (visible.height() - size.height()) / 2),
        size);
}

} // namespace

TRVAppDelegate::TRVAppDelegate(QObject *parent)
    : QObject(parent)
    , m_ui(std::make_unique<Ui::TRVAppDelegate>())
{
    m_windowHolder.reset(createWindow());
    m_window = m_windowHolder.get();
    m_windowLauncher = new TRVWindowLauncher(this);
    registerWindowFactories(*m_windowLauncher, *this);
    m_settingsFileFlow = new TRVSettingsFileFlow(m_window, m_windowLauncher, this);
    m_closeGuard = new TRVCloseGuard(m_window, m_windowLauncher, this);

    m_errorAlerts = new TRVErrorAlerts(m_window, this);
    m_mediaList = std::make_unique<TRVMediaList>();
    m_scanNotifier = new TRVScanNotifier(this);
    m_listPanel = new TRVMediaListPanel(m_ui->mediaListTableView, this);
    createPlayback();
    buildMenu();
    m_mediaList->setDelegate(m_scanNotifier);

    m_fullScreenControls
        = new TRVFullScreenControls(m_ui->mediaControlBox, m_ui->bodyLeftLayout, m_ui->videoBox, this);
    m_chrome = new TRVMainWindowChrome(*m_ui, m_window, m_mapPage, m_fullScreenControls, this);
    m_chrome->updateSideViewButton();
    m_mapPage->loadPage(TRVMapPage::pageNameForLanguage(interfaceLanguage()));
    m_chrome->layoutWindow();
    createCardMonitor();
    connectLibraryToWindow();
    connectPlaybackToWindow();
    connectWindowToPlayback();
    connectCardToWindow();
    connectLibraryWindows();
    // Read once at start-up, in the background: finding the card may wait on the bus.
    auto *speedUnit = new TRVSpeedUnit(this);
    connect(speedUnit, &TRVSpeedUnit::finished, this,
        [this, speedUnit] { emit speedUnitRead(speedUnit->isMiles()); });
    speedUnit->read();
}

// The library's scans and the background marking: the list, its marks and the alerts.
void TRVAppDelegate::connectLibraryToWindow()
{
    connect(m_scanNotifier, &TRVScanNotifier::listChanged, this, &TRVAppDelegate::reloadMediaList);
    connect(m_scanNotifier, &TRVScanNotifier::folderMissing, m_errorAlerts, &TRVErrorAlerts::folderMissing);
    connect(
        m_scanNotifier, &TRVScanNotifier::folderUnreadable, m_errorAlerts, &TRVErrorAlerts::folderUnreadable);
    connect(this, &TRVAppDelegate::playerUnavailable, m_errorAlerts, &TRVErrorAlerts::playerUnavailable);
    connect(m_evidence->repairFlow(), &TRVRepairFlow::repaired, m_listPanel->model(),
        &TRVMediaListModel::setRepairedCopy);
    connect(m_evidence.get(), &TRVEvidenceFlows::listExtended, this, &TRVAppDelegate::reloadMediaList);
    connect(m_evidence.get(), &TRVEvidenceFlows::copyUnplayable, m_errorAlerts, &TRVErrorAlerts::playFailed);
}

// What playing, the inset and the loaded recording's drive show in the window.
void TRVAppDelegate::connectPlaybackToWindow()
{
    TRVPlaybackController *playback = m_parts->playback.get();
    TRVDriveController *drive = m_parts->drive.get();
    TRVInsetPlayback *inset = m_parts->insetPlayback.get();
    connect(playback, &TRVPlaybackController::currentRowChanged, m_listPanel, &TRVMediaListPanel::selectRow);
    connect(playback, &TRVPlaybackController::currentRowChanged, m_evidence.get(),
        &TRVEvidenceFlows::updateClipMarks);
    connect(playback, &TRVPlaybackController::controlsReset, m_chrome,
        &TRVMainWindowChrome::updateSideViewButton);
    connect(playback, &TRVPlaybackController::loadFailed, this, &TRVAppDelegate::loadFailed);
    connect(playback, &TRVPlaybackController::loadStateChanged, m_listPanel,
        [this](TRVPlaybackController::LoadState state) {
            m_listPanel->setLoading(state == TRVPlaybackController::LoadState::Reading
                || state == TRVPlaybackController::LoadState::Starting);
        });
    connect(m_evidence.get(), &TRVEvidenceFlows::clipMarksChanged, this, [this](double start, double end) {
        m_ui->mediaControlBox->setClipMarks(start, end);
        m_impactTicksForFullScreen->setClipMarks(start, end);
    });

    connect(inset, &TRVInsetPlayback::shownChanged, m_parts->insetView.get(), &QWidget::setVisible);
    connect(inset, &TRVInsetPlayback::shownChanged, playback->playInfo(), &TRVPlayInfo::setInsetShown);
    connect(inset, &TRVInsetPlayback::twinChanged, m_ui->mediaControlBox,
        [this](qint64 index) { m_ui->mediaControlBox->setSwapEnabled(index >= 0); });

    connect(drive, &TRVDriveController::driveChanged, this, &TRVAppDelegate::showDrive);
    connect(
        drive, &TRVDriveController::currentImpactsChanged, this, [this](const QVector<double> &positions) {
            m_ui->mediaControlBox->setImpactMarks(positions);
            m_impactTicksForFullScreen->setPositions(positions);
            m_ui->graphView->setImpactMarks(positions);
        });
    connect(
        drive, &TRVDriveController::impactRowsChanged, m_listPanel, &TRVMediaListPanel::setDriveImpactRows);
}

// What the user asks of the list, the graph, the map and the window's own controls.
void TRVAppDelegate::connectWindowToPlayback()
{
    TRVMediaListView *table = m_ui->mediaListTableView;
    connect(table, &QAbstractItemView::doubleClicked, this, &TRVAppDelegate::changeAndPlay);
    connect(table, &TRVMediaListView::folderDropped, this, &TRVAppDelegate::openMediaDirectory);
    connect(table, &TRVMediaListView::playRepairedCopyRequested, m_evidence.get(),
        &TRVEvidenceFlows::playRepairedCopy);
    // A click in the graph seeks there, as the position slider does.
    connect(m_ui->graphView, &GraphView::seekRequested, m_parts->playback.get(),
        &TRVPlaybackController::seekToFraction);
    connect(m_mapPage, &TRVMapPage::drivePartPicked, m_parts->drive.get(), &TRVDriveController::playAt);
    connect(
        m_ui->recordButtonImageView, &QToolButton::clicked, this, &TRVAppDelegate::clickMediaListViewButton);
    connect(
        m_ui->informationButtonImageView, &QToolButton::clicked, this, &TRVAppDelegate::clickMapViewButton);
    connect(m_window, &CustomWindow::isFullScreenChanged, m_chrome, &TRVMainWindowChrome::layoutWindow);
    connect(m_closeGuard, &TRVCloseGuard::closing, this, &TRVAppDelegate::stopPlay);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TRVAppDelegate::applicationWillTerminate);
}

// Cards coming and going: offered, opened, closed, and kept from taking a clip.
void TRVAppDelegate::connectCardToWindow()
{
    connect(m_cardWatch, &TRVCardWatch::openRequested, this, &TRVAppDelegate::openMediaDirectory);
    connect(m_cardWatch, &TRVCardWatch::openFolderLost, this, &TRVAppDelegate::closeLostFolder);
    // The card is evidence: no clip is written onto it.
    connect(
        m_cardMonitor, &TRVCardMonitor::cardPathChanged, m_evidence.get(), &TRVEvidenceFlows::setCardRoot);
}

// The library: backups from the menu, the card bar and the format window's "Back Up First"; its
// list and search play in this window.
void TRVAppDelegate::connectLibraryWindows()
{
    m_libraryFlow = std::make_unique<TRVLibraryFlow>(m_window, m_mediaList.get(), m_cardMonitor);
    m_libraryFlow->setPlayback(m_parts->playback.get(), m_parts->drive.get());
    connect(m_cardBar, &TRVCardBar::backUpRequested, m_libraryFlow.get(), &TRVLibraryFlow::backUpCardAt);
    connect(this, &TRVAppDelegate::mediaListReloaded, m_libraryFlow.get(), &TRVLibraryFlow::mediaListShown);
    connect(
        m_libraryFlow.get(), &TRVLibraryFlow::openFolderRequested, this, &TRVAppDelegate::openMediaDirectory);
    connect(m_libraryFlow.get(), &TRVLibraryFlow::playFailed, m_errorAlerts, &TRVErrorAlerts::playFailed);
    connect(m_libraryFlow.get(), &TRVLibraryFlow::mainListReplacing, this, [this] {
        stopPlay();
        m_evidence->clearClipMarks();
    });
}

void TRVAppDelegate::backUpCard()
{
    m_libraryFlow->backUpCard();
}

void TRVAppDelegate::backUpCardAt(const QString &cardRoot)
{
    m_libraryFlow->backUpCardAt(cardRoot);
}

void TRVAppDelegate::openLibrary()
{
    m_libraryFlow->openLibrary();
}

void TRVAppDelegate::playLibraryMoment(const QString &path, double seconds)
{
    m_libraryFlow->playLibraryMoment(path, seconds);
}

// The players with what follows them, the telemetry display, the drive's marks and the flows of
// the playing recording.
void TRVAppDelegate::createPlayback()
{
    // The web view (and its web processes) waits until the map is first shown; the page keeps the
    // calls made before then and runs them, in order, once it has loaded.
    m_mapPage = new TRVMapPage(nullptr, this);
    TRVTelemetryDisplay::Fields fields;
    fields.gsensorXField = m_ui->gsensorXField;
    fields.gsensorYField = m_ui->gsensorYField;
    fields.gsensorZField = m_ui->gsensorZField;
    fields.speedField = m_ui->speedField;
    fields.longitudeField = m_ui->longitudeField;
    fields.latitudeField = m_ui->latitudeField;
    fields.hdopField = m_ui->hdopField;
    fields.sateliteField = m_ui->sateliteField;
    m_telemetryDisplay = std::make_unique<TRVTelemetryDisplay>(fields, m_ui->graphView, m_mapPage);
    m_parts = std::make_unique<TRVPlayerParts>(*m_ui, m_window, m_mediaList.get(), m_telemetryDisplay.get());
    // The window still opens; it says why nothing can play once it is on screen.
    m_playerStartError = m_parts->startError();
    if (!m_playerStartError.isEmpty())
        m_errorAlerts->setPlayerUnavailable(m_playerStartError);
    new TRVSizeReadout(m_parts.get(), m_ui->mediaControlBox, m_parts->playback.get());

    TRVTransportBar *bar = m_ui->mediaControlBox;
    m_impactTicks = bar->impactTicks();
    m_impactTicksForFullScreen = new TRVImpactTicks(m_ui->videoPositionSliderForFullScreen);
    new TRVTimelineAlignment(m_ui->graphView, bar->positionSlider(), m_impactTicks, bar->positionRow(), this);
    m_trackExportFlow = new TRVTrackExportFlow(m_window, m_parts->drive.get(), this);
    // Clip and share-video export of the marked stretch, and the repair of recordings that were
    // not closed.
    m_evidence = std::make_unique<TRVEvidenceFlows>(
        m_window, m_mediaList.get(), m_parts->playback.get(), m_parts->drive.get());
}

void TRVAppDelegate::loadFailed(const QString &path)
{
    if (m_playerStartError.isEmpty() && m_evidence->offerRepair(path))
        return;
    m_errorAlerts->playFailed(path);
}

void TRVAppDelegate::showDrive()
{
    if (!m_parts)
        return;
    m_mapPage->evaluateScript(TRVMapPage::driveScript(m_parts->drive->otherParts()));
    m_chrome->showDriveSummary(m_parts->drive->summaryText());
}

TRVMediaListModel *TRVAppDelegate::mediaListModel() const
{
    return m_listPanel->model();
}

void TRVAppDelegate::setMediaIndex(qint64 index)
{
    if (m_parts)
        m_parts->playback->setMediaIndex(index);
}

TRVAppDelegate::~TRVAppDelegate()
{
    TRVFormatWindowController::setFormatGuard({});
    applicationWillTerminate();
    // Scans waiting for the main thread are let go before the library waits for them.
    m_scanNotifier->close();
}

// The one place the main window is made; the content of the window resource goes into it.
CustomWindow *TRVAppDelegate::createWindow()
{
    auto *window = new CustomWindow;
    window->setWindowTitle(QStringLiteral("TORVA"));
    auto *content = new QWidget(window);
    m_ui->setupUi(content);
    window->setCentralWidget(content);
    return window;
}

void TRVAppDelegate::buildMenu()
{
    m_menu = new QMenu(m_window);
    m_commands = new TRVCommandTable(
        m_window, m_menu, [this] { return focusTakesKey(m_chrome->mapWebView()); }, this);
    m_commands->add(mainWindowCommands(*this, *m_ui));
    m_ui->menuButton->setMenu(m_menu);
    m_ui->menuButton->setPopupMode(QToolButton::InstantPopup);
    m_ui->menuButton->setText(trText("menu.title"));
}

void TRVAppDelegate::applicationDidFinishLaunching()
{
    if (interfaceLanguage() != QLatin1String("auto"))
        storeInterfaceLanguage();

    m_window->setContentFrame(startFrame(m_window));
    m_window->setInitialFrame(m_window->geometry());
    m_window->show();
    setMediaIndex(-1);
    m_cardMonitor->start();
    if (!m_playerStartError.isEmpty())
        emit playerUnavailable(m_playerStartError);
}

// Logs the languages the user prefers (the stored choice, else the system's), then stores the
// build's language for the next start.
void TRVAppDelegate::storeInterfaceLanguage()
{
    for (const QString &language : preferredLanguages())
        TRVLog() << QStringLiteral("SUPPORT_LANGUAGE=%1").arg(language);
    QSettings().setValue(QLatin1String(AppSettingsKeys::AppleLanguages), QStringList { interfaceLanguage() });
}

void TRVAppDelegate::reloadMediaList()
{
    m_chrome->showSideView(TRVMainWindowChrome::ListView);
    const QVector<TRVMediaPtr> medias = m_mediaList->medias();
    m_listPanel->showMedias(medias);
    if (m_parts)
        m_parts->drive->setMedias(medias);
    emit mediaListReloaded();
    // After the list is on show: the marks come as they are found (a library's from its index).
    m_listPanel->markImpacts(medias, m_libraryFlow ? m_libraryFlow->indexedMarks() : TRVIndexedMarks {});
    m_evidence->updateClipMarks();
}

void TRVAppDelegate::openMediaDirectoryDialog()
{
    const QString folder = QFileDialog::getExistingDirectory(
        m_window, trText("dialog.open_folder"), m_mediaList->directoryPath(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        openMediaDirectory(folder);
}

void TRVAppDelegate::openMediaDirectory(const QString &path)
{
    if (path.isEmpty())
        return;
    stopPlay();
    // Marks are moments of the old folder's drives.
    m_evidence->clearClipMarks();
    // The scan still runs (the list empties) and the notice says why.
    m_mediaList->setDirectoryPath(path);
}

void TRVAppDelegate::showSettingPanel()
{
    m_windowLauncher->open(TRVWindowLauncher::SettingsWindow);
}

void TRVAppDelegate::openSettingFileDialog()
{
    m_settingsFileFlow->start();
}

void TRVAppDelegate::showDriveRecordsPanel()
{
    m_windowLauncher->open(TRVWindowLauncher::DriveRecordsWindow);
}

void TRVAppDelegate::exportTrackDialog()
{
    m_trackExportFlow->start();
}

void TRVAppDelegate::showTimeSetupPanel()
{
    m_windowLauncher->open(TRVWindowLauncher::ClockWindow);
}

void TRVAppDelegate::closeWindow()
{
    m_window->close();
}

void TRVAppDelegate::toggleFullScreen()
{
    if (m_parts) {
        m_parts->playback->toggleFullScreen();
        return;
    }
    if (m_window->isFullScreen())
        m_window->leaveFullscreen();
    else
        m_window->enterFullscreen();
}

void TRVAppDelegate::clickMediaListViewButton()
{
    if (m_chrome->sideView() != TRVMainWindowChrome::ListView)
        m_chrome->showSideView(TRVMainWindowChrome::ListView);
}

void TRVAppDelegate::clickMapViewButton()
{
    if (m_chrome->sideView() != TRVMainWindowChrome::MapView)
        m_chrome->showSideView(TRVMainWindowChrome::MapView);
}

void TRVAppDelegate::changeAndPlay(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    emit playRequested(index.row());
    if (m_parts)
        m_parts->playback->changeAndPlay(index.row());
}

void TRVAppDelegate::stopPlay()
{
    if (m_parts)
        m_parts->playback->stopPlay();
}

void TRVAppDelegate::updateSideViewButton()
{
    m_chrome->updateSideViewButton();
}

void TRVAppDelegate::layoutWindow()
{
    m_chrome->layoutWindow();
}

void TRVAppDelegate::createCardMonitor()
{
    m_cardBar = new TRVCardBar(m_ui->videoBox);
    m_ui->videoBoxLayout->addWidget(m_cardBar, 0, 0, Qt::AlignTop);
    m_cardMonitor = new TRVCardMonitor(this);
    m_cardWatch = new TRVCardWatch(
        m_cardMonitor, m_cardBar, [this] { return m_mediaList->directoryPath(); }, this);
}

// The open folder's volume went away: playback stops, the list empties and the user is told.
void TRVAppDelegate::closeLostFolder(const QString &mountPath)
{
    stopPlay();
    m_listPanel->stopMarking();
    m_mediaList->clear();
    m_evidence->clearClipMarks();
    m_listPanel->model()->reload(*m_mediaList);
    setMediaIndex(-1);
    emit mediaListReloaded();
    showAlert(m_window, QStringLiteral("TORVA"), trText("msg.card_removed"));
    emit openVolumeLost(mountPath);
}

// The application ends: a running format is let finish, the other windows close and playback
// stops. The players and everything holding them go with this object, in member order.
void TRVAppDelegate::applicationWillTerminate()
{
    // Quitting by other ways than the window still lets a running format end.
    m_windowLauncher->waitUntilIdle();
    m_windowLauncher->closeAll();
    stopPlay();
    m_parts.reset();
}
