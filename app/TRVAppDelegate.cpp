#include "TRVAppDelegate.h"

#include "AppSettingsKeys.h"
#include "CustomWindow.h"
#include "GraphView.h"
#include "InterfaceLanguage.h"
#include "NativePath.h"
#include "ResourceImages.h"
#include "SystemHelpers.h"
#include "TRVCardBar.h"
#include "TRVCardMonitor.h"
#include "TRVCommandTable.h"
#include "TRVCupsPrintService.h"
#include "TRVDriveController.h"
#include "TRVErrorAlerts.h"
#include "TRVEvidenceFlows.h"
#include "TRVFormatWindowController.h"
#include "TRVFrameCapture.h"
#include "TRVFullScreenControls.h"
#include "TRVImpactMarker.h"
#include "TRVImpactTicks.h"
#include "TRVInsetPlayback.h"
#include "TRVInsetView.h"
#include "TRVLibraryFlow.h"
#include "TRVLog.h"
#include "TRVMapPage.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackBinder.h"
#include "TRVPlaybackController.h"
#include "TRVRepairFlow.h"
#include "TRVScanNotifier.h"
#include "TRVSettingController.h"
#include "TRVSettingsFileFlow.h"
#include "TRVTelemetryDisplay.h"
#include "TRVTexts.h"
#include "TRVTimelineAlignment.h"
#include "TRVTrackExportFlow.h"
#include "TRVTransportBar.h"
#include "TRVVideoView.h"
#include "TRVVlcPlayer.h"
#include "TRVWindowLauncher.h"
#include "TrackExport.h"
#include "WebViewGraphics.h"
#include "WindowFactories.h"
#include "ZNImageButton.h"
#include "ZNThreePartImageView.h"
#include "ZNVideoBackgroundImageView.h"
#include "ui_TRVAppDelegate.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Layout sizes of the main window, in points (device-independent pixels).
constexpr int kBodyMargin = 10;
constexpr int kBodyBottomMargin = 8;
constexpr int kFullScreenBottomMargin = 2;
constexpr int kBodyLeftSpacing = 4;

// Column widths of the list; the file column takes the rest.
constexpr int kSaveModeColumnWidth = 72;
constexpr int kDateColumnWidth = 82;
constexpr int kTimeColumnWidth = 64;

constexpr int kRightViewList = 0;
constexpr int kRightViewMap = 1;

void setButtonImage(ZNImageButton *button, const char *name)
{
    button->setImageName(QLatin1String(name));
}

void setButtonImage(QToolButton *button, const QString &name)
{
    button->setIcon(QIcon(imageNamed(name)));
    button->setProperty("imageName", name);
}

// Whether folder is the mount point or lies below it.
bool isOnVolume(const QString &folder, const QString &mountPath)
{
    const QString root = QDir::cleanPath(mountPath);
    const QString path = QDir::cleanPath(folder);
    return path == root || path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
}

// The drive summary wraps only between its parts, and a separator ("·", "–") goes to the line of
// the part after it: spaces inside a part and after a separator do not break.
QString wrapBetweenParts(const QString &summary)
{
    const QChar noBreakSpace(0x00A0);
    const QChar wordJoiner(0x2060); // a dash allows a break after it even before a no-break space
    const auto isSeparator = [](const QString &word) {
        return word == QStringLiteral("\u00B7") || word == QStringLiteral("\u2013");
    };
    const QStringList words = summary.split(QLatin1Char(' '));
    QString text;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            if (isSeparator(words[i]))
                text += QLatin1Char(' ');
            else if (isSeparator(words[i - 1]))
                text += QString(wordJoiner) + noBreakSpace;
            else
                text += noBreakSpace;
        }
        text += words[i];
    }
    return text;
}

} // namespace

TRVAppDelegate::TRVAppDelegate(QObject *parent)
    : QObject(parent)
    , m_ui(std::make_unique<Ui::TRVAppDelegate>())
    , m_parts(std::make_unique<PlayerParts>())
{
    m_windowHolder.reset(createWindow());
    m_window = m_windowHolder.get();
    m_window->installEventFilter(this);
    m_windowLauncher = new TRVWindowLauncher(this);
    registerWindowFactories(*m_windowLauncher, *this);
    m_settingsFileFlow = new TRVSettingsFileFlow(m_window, m_windowLauncher, this);

    m_errorAlerts = new TRVErrorAlerts(m_window, this);
    createPlayer();
    m_mediaList = std::make_unique<TRVMediaList>();
    m_scanNotifier = new TRVScanNotifier(this);

    m_ui->ci_no_bg->setPixmap(imageNamed(QStringLiteral("ci_no_bg")));
    m_ui->player1BackgroundView->setBackgroundNineImageName(QStringLiteral("v1"));
    m_ui->player1BackgroundView->setLogoImage(imageNamed(QStringLiteral("v1_front_logo")));
    const QPixmap strip = imageNamed(QStringLiteral("bottom-background"));
    m_ui->mediaControlBoxForFullScreen->setImagesLeft(strip, strip, strip);
    const std::pair<ZNImageButton *, const char *> buttonImages[] = {
        { m_ui->openFolderButton, "icon_folder_n" },
        { m_ui->settingButton, "icon_setting_n" },
        { m_ui->clockButton, "icon_clock_n" },
        { m_ui->closeButton, "icon_close_n" },
    };
    for (const auto &[button, image] : buttonImages)
        setButtonImage(button, image);

    initMediaListTableView();
    createPlayback();
    buildMenu();
    setFieldCaptions();

    m_mediaList->setDelegate(m_scanNotifier);

    m_fullScreenControls
        = new TRVFullScreenControls(m_ui->mediaControlBox, m_ui->bodyLeftLayout, m_ui->videoBox, this);
    m_rightViewMode = kRightViewList;
    updateSideViewButton();
    loadMapPage();
    layoutWindow();
    createCardMonitor();
    connectLibraryToWindow();
    connectPlaybackToWindow();
    connectWindowToPlayback();
    connectCardToWindow();
    connectLibraryWindows();
    readSpeedUnit();
}

// The library's scans and the background marking: the list, its marks and the alerts.
void TRVAppDelegate::connectLibraryToWindow()
{
    connect(m_scanNotifier, &TRVScanNotifier::listChanged, this, &TRVAppDelegate::reloadMediaList);
    connect(m_scanNotifier, &TRVScanNotifier::folderMissing, m_errorAlerts, &TRVErrorAlerts::folderMissing);
    connect(
        m_scanNotifier, &TRVScanNotifier::folderUnreadable, m_errorAlerts, &TRVErrorAlerts::folderUnreadable);
    connect(this, &TRVAppDelegate::playerUnavailable, m_errorAlerts, &TRVErrorAlerts::playerUnavailable);
    // The list's red dots: what the background marking found, and what the drive's reading found.
    connect(m_impactMarker, &TRVImpactMarker::impactRowsChanged, this, &TRVAppDelegate::updateImpactRows);
    connect(m_impactMarker, &TRVImpactMarker::damagedRowsChanged, m_mediaListModel,
        &TRVMediaListModel::setDamagedRows);
    connect(m_evidence->repairFlow(), &TRVRepairFlow::repaired, m_mediaListModel,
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
    connect(playback->playInfo(), &TRVPlayInfo::scaleChanged, this, &TRVAppDelegate::updateSizeText);
    connect(
        m_parts->video1View.get(), &TRVVideoView::firstFramePainted, this, &TRVAppDelegate::updateSizeText);
    connect(playback, &TRVPlaybackController::currentRowChanged, this, &TRVAppDelegate::selectRow);
    connect(playback, &TRVPlaybackController::currentRowChanged, m_evidence.get(),
        &TRVEvidenceFlows::updateClipMarks);
    connect(playback, &TRVPlaybackController::controlsReset, this, &TRVAppDelegate::updateSideViewButton);
    connect(playback, &TRVPlaybackController::loadFailed, this, &TRVAppDelegate::loadFailed);
    // The marking waits while a recording loads, so the load has the machine to itself.
    connect(playback, &TRVPlaybackController::loadStateChanged, m_impactMarker,
        [this](TRVPlaybackController::LoadState state) {
            m_impactMarker->setHeld(state == TRVPlaybackController::LoadState::Reading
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
    connect(drive, &TRVDriveController::impactRowsChanged, this, [this](const QSet<qint64> &rows) {
        m_driveImpactRows = rows;
        updateImpactRows();
    });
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
    connect(m_window, &CustomWindow::isFullScreenChanged, this, &TRVAppDelegate::layoutWindow);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TRVAppDelegate::applicationWillTerminate);
}

// Cards coming and going: offered, opened, closed, and kept from taking a clip.
void TRVAppDelegate::connectCardToWindow()
{
    connect(m_cardBar, &TRVCardBar::openRequested, this, &TRVAppDelegate::openMediaDirectory);
    connect(m_cardMonitor, &TRVCardMonitor::cardMounted, this, &TRVAppDelegate::cardMounted);
    connect(m_cardMonitor, &TRVCardMonitor::volumeUnmounted, this, &TRVAppDelegate::volumeUnmounted);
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

TRVBackupWindowController *TRVAppDelegate::backupWindow() const
{
    return m_libraryFlow ? m_libraryFlow->backupWindow() : nullptr;
}

TRVLibraryWindowController *TRVAppDelegate::libraryWindow() const
{
    return m_libraryFlow ? m_libraryFlow->libraryWindow() : nullptr;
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

// The card search may wait on the bus (and renames the card), so it runs off the main thread and
// without a settings window.
void TRVAppDelegate::readSpeedUnit()
{
    auto *watcher = new QFutureWatcher<quint32>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        setDisplayMile(watcher->result() & 0xff);
        watcher->deleteLater();
        emit speedUnitRead();
    });
    watcher->setFuture(
        QtConcurrent::run([] { return TRVSettingController::readCardRecord().speed_disp_unit; }));
}

void TRVAppDelegate::setDisplayMile(quint32 value)
{
    if (value == 0 || value == 1)
        m_bMileDisplay = value != 0;
}

// Playback state, telemetry display and capture over the one player; the binder drives the
// transport widgets from the playback controller, the window follows its other signals.
void TRVAppDelegate::createPlayback()
{
    m_parts->playback = std::make_unique<TRVPlaybackController>(m_parts->player.get(), m_mediaList.get());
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

    TRVPlaybackBinder::Views views;
    views.window = m_window;
    views.videoContainerView = m_ui->videoContainerView;
    views.video1View = m_parts->video1View.get();
    views.player1BackgroundView = m_ui->player1BackgroundView;
    // The size readout is this window's: it tells the scale the picture is drawn at (below).
    views.transportBar = m_ui->mediaControlBox;
    views.videoPositionSliderForFullScreen = m_ui->videoPositionSliderForFullScreen;
    views.progressIndicator = m_ui->progressIndicator;
    views.headBox = m_ui->headBox;
    views.telemetryDisplay = m_telemetryDisplay.get();
    new TRVPlaybackBinder(m_parts->playback.get(), views, m_parts->playback.get());
    m_parts->video1View->installEventFilter(this);

    m_printService = std::make_unique<TRVCupsPrintService>();
    m_parts->frameCapture
        = std::make_unique<TRVFrameCapture>(m_parts->player.get(), m_printService.get(), m_window);
    createInset();
    createDrive();
}

// The drive of the loaded recording: the rest of it on the map, its impacts on the sliders, the
// graph and the list.
void TRVAppDelegate::createDrive()
{
    m_parts->drive = std::make_unique<TRVDriveController>(m_parts->playback.get());
    TRVTransportBar *bar = m_ui->mediaControlBox;
    m_impactTicks = bar->impactTicks();
    m_impactTicksForFullScreen = new TRVImpactTicks(m_ui->videoPositionSliderForFullScreen);
    new TRVTimelineAlignment(m_ui->graphView, bar->positionSlider(), m_impactTicks, bar->positionRow(), this);
    m_impactMarker = new TRVImpactMarker(this);
    m_trackExportFlow = new TRVTrackExportFlow(m_window, m_parts->drive.get(), this);
    createEvidenceFlows();
}

// Clip and share-video export of the marked stretch, and the repair of recordings that were not
// closed.
void TRVAppDelegate::createEvidenceFlows()
{
    m_evidence = std::make_unique<TRVEvidenceFlows>(
        m_window, m_mediaList.get(), m_parts->playback.get(), m_parts->drive.get());
}

void TRVAppDelegate::loadFailed(const QString &path)
{
    if (m_playerStartError.isEmpty() && m_evidence->offerRepair(path))
        return;
    m_errorAlerts->playFailed(path);
}

void TRVAppDelegate::updateImpactRows()
{
    m_mediaListModel->setImpactRows(m_driveImpactRows | m_impactMarker->impactRows());
}

void TRVAppDelegate::showDrive()
{
    if (!m_parts)
        return;
    m_mapPage->evaluateScript(TRVMapPage::driveScript(m_parts->drive->otherParts()));
    m_ui->driveSummaryField->setText(wrapBetweenParts(m_parts->drive->summaryText()));
}

// The other camera's recording of the moment, muted, in the video area's corner.
void TRVAppDelegate::createInset()
{
    m_parts->insetPlayer = std::make_unique<TRVVlcPlayer>();
    m_parts->insetView.reset(new TRVInsetView(m_ui->videoContainerView));
    m_parts->insetView->setPlayer(m_parts->insetPlayer.get());
    m_parts->insetView->hide();
    m_parts->insetPlayback
        = std::make_unique<TRVInsetPlayback>(m_parts->playback.get(), m_parts->insetPlayer.get());
    m_parts->frameCapture->setSecondPlayer(m_parts->insetPlayer.get());
}

// The row being loaded becomes the list's only selection and is scrolled into view.
void TRVAppDelegate::selectRow(qint64 row)
{
    QAbstractItemView *table = m_ui->mediaListTableView;
    if (!table->model() || row < 0 || row >= table->model()->rowCount())
        return;
    const QModelIndex index = table->model()->index(int(row), 0);
    table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    table->scrollTo(index);
}

namespace {

// Space and the arrows belong to a focused text field, and to the map (which pans with them).
bool focusTakesKey(const QWidget *map)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)
        || qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus))
        return true;
    if (const auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->isEditable())
        return true;
    return map && (focus == map || map->isAncestorOf(focus));
}

} // namespace

// Every command of the window, one row each: menu entry, keys, tooltip and the controls that run
// it. A new command is a new row here.
QVector<TRVCommandTable::Row> TRVAppDelegate::commandRows()
{
    using F = TRVCommandTable::Flag;
    using C = TRVTransportBar::Control;
    const auto transport = [this](C control) { return m_ui->mediaControlBox->control(control); };
    const auto playback = [this](void (TRVPlaybackController::*slot)()) {
        return [this, slot] {
            if (m_parts)
                (m_parts->playback.get()->*slot)();
        };
    };
    const auto impact = [this](int direction) {
        return [this, direction] {
            if (m_parts)
                m_parts->drive->jumpToImpact(direction);
        };
    };
    const QKeySequence quitKeys = QKeySequence(QKeySequence::Quit).isEmpty()
        ? QKeySequence(Qt::CTRL | Qt::Key_Q)
        : QKeySequence(QKeySequence::Quit);
    const TRVCommandTable::Flags menu = F::InMenu;
    const TRVCommandTable::Flags key = F::YieldsToFocus;
    return {
        // The main menu, in its order.
        { "openFolder", "menu.open_folder", QKeySequence::Open, "main.tooltip.open_folder", menu,
            [this] { openMediaDirectoryDialog(); }, { m_ui->openFolderButton } },
        { "settings", "menu.settings", QKeySequence(Qt::CTRL | Qt::Key_Comma), "main.tooltip.settings", menu,
            [this] { showSettingPanel(); }, { m_ui->settingButton } },
        { "openSettingsFile", "menu.open_settings_file", {}, nullptr, menu,
            [this] { openSettingFileDialog(); } },
        { "clock", "menu.clock", QKeySequence(Qt::CTRL | Qt::Key_T), "main.tooltip.time_setup", menu,
            [this] { showTimeSetupPanel(); }, { m_ui->clockButton } },
        { "driveRecords", "menu.drive_records", {}, nullptr, menu, [this] { showDriveRecordsPanel(); } },
        { "exportTrack", "menu.export_track", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), nullptr, menu,
            [this] { exportTrackDialog(); } },
        { "markClipStart", "menu.clip_start", QKeySequence(Qt::Key_I), nullptr,
            menu | key | F::SeparatorBefore, [this] { m_evidence->markClipStart(); } },
        { "markClipEnd", "menu.clip_end", QKeySequence(Qt::Key_O), nullptr, menu | key,
            [this] { m_evidence->markClipEnd(); } },
        { "clearClipMarks", "menu.clip_clear", {}, nullptr, menu, [this] { m_evidence->clearClipMarks(); } },
        { "exportClip", "menu.export_clip", QKeySequence(Qt::CTRL | Qt::Key_E), nullptr, menu,
            [this] { m_evidence->exportClip(); } },
        { "clipAroundImpact", "menu.clip_around_impact", QKeySequence(Qt::CTRL | Qt::Key_I), nullptr, menu,
            [this] { m_evidence->exportClipAroundImpact(); } },
        { "exportVideo", "menu.export_video", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), nullptr, menu,
            [this] { m_evidence->exportVideo(); } },
        { "backUpCard", "archive.back_up_card", QKeySequence(Qt::CTRL | Qt::Key_B), nullptr,
            menu | F::SeparatorBefore, [this] { backUpCard(); } },
        { "openLibrary", "archive.open_library", QKeySequence(Qt::CTRL | Qt::Key_L), nullptr, menu,
            [this] { openLibrary(); } },
        { "capture", nullptr, {}, "main.tooltip.capture", menu | F::SeparatorBefore, {},
            { transport(C::Capture) }, m_parts->frameCapture->captureAction() },
        { "captureBoth", nullptr, {}, nullptr, menu, {}, {}, m_parts->frameCapture->captureBothAction() },
        { "print", nullptr, {}, "main.tooltip.print", menu, {}, { transport(C::Print) },
            m_parts->frameCapture->printAction() },
        { "quit", "menu.quit", quitKeys, nullptr, menu | F::SeparatorBefore, [this] { closeWindow(); } },
        { "close", nullptr, {}, "main.tooltip.close", {}, [this] { closeWindow(); }, { m_ui->closeButton } },

        // The keys users of video players expect, window-wide, and the transport buttons.
        { "play", nullptr, QKeySequence(Qt::Key_Space), "main.tooltip.play", key,
            playback(&TRVPlaybackController::clickPlayButton), { transport(C::Play) } },
        { "jumpForward", nullptr, QKeySequence(Qt::Key_Right), "main.tooltip.forward", key,
            playback(&TRVPlaybackController::jumpForward), { transport(C::JumpForward) } },
        { "jumpBackward", nullptr, QKeySequence(Qt::Key_Left), "main.tooltip.backward", key,
            playback(&TRVPlaybackController::jumpBackward), { transport(C::JumpBackward) } },
        { "volumeUp", nullptr, QKeySequence(Qt::Key_Up), "main.tooltip.volume_up", key,
            playback(&TRVPlaybackController::volumeUp), { transport(C::VolumeUp) } },
        { "volumeDown", nullptr, QKeySequence(Qt::Key_Down), "main.tooltip.volume_down", key,
            playback(&TRVPlaybackController::volumeDown), { transport(C::VolumeDown) } },
        { "increaseSpeed", nullptr, QKeySequence(Qt::Key_BracketRight), "main.tooltip.speed_up", {},
            playback(&TRVPlaybackController::increaseSpeed), { transport(C::IncreaseSpeed) } },
        { "decreaseSpeed", nullptr, QKeySequence(Qt::Key_BracketLeft), "main.tooltip.speed_down", {},
            playback(&TRVPlaybackController::decreaseSpeed), { transport(C::DecreaseSpeed) } },
        { "sizeUp", nullptr, {}, "main.tooltip.size_up", {}, playback(&TRVPlaybackController::sizeUp),
            { transport(C::SizeUp) } },
        { "sizeDown", nullptr, {}, "main.tooltip.size_down", {}, playback(&TRVPlaybackController::sizeDown),
            { transport(C::SizeDown) } },
        { "playNext", nullptr, QKeySequence(Qt::Key_PageDown), nullptr, {},
            [this] {
                if (m_parts)
                    m_parts->playback->playNext();
            } },
        { "playPrevious", nullptr, QKeySequence(Qt::Key_PageUp), nullptr, {},
            [this] {
                if (m_parts)
                    m_parts->playback->playPrevious();
            } },
        { "stepFrame", nullptr, QKeySequence(Qt::Key_Period), nullptr, {},
            playback(&TRVPlaybackController::stepFrame) },
        { "swap", nullptr, QKeySequence(Qt::Key_S), "main.tooltip.swap", key,
            playback(&TRVPlaybackController::swapPlayer), { transport(C::Swap) } },
        { "nextImpact", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Right), nullptr, key, impact(1) },
        { "previousImpact", nullptr, QKeySequence(Qt::CTRL | Qt::Key_Left), nullptr, key, impact(-1) },
        { "inset", nullptr, QKeySequence(Qt::Key_V), nullptr, key,
            [this] {
                if (m_parts)
                    m_parts->insetPlayback->toggleEnabled();
            } },
        { "fullScreen", nullptr, QKeySequence(Qt::Key_F), "main.tooltip.fullscreen", {},
            [this] { toggleFullScreen(); }, { transport(C::FullScreen) } },

        // Tooltips of the controls that are no commands.
        { nullptr, nullptr, {}, "main.tooltip.speed", {}, {}, { transport(C::Speed) } },
        { nullptr, nullptr, {}, "main.tooltip.size", {}, {}, { transport(C::Size) } },
        { nullptr, nullptr, {}, "main.tooltip.volume", {}, {}, { transport(C::Volume) } },
        { nullptr, nullptr, {}, "main.tooltip.position", {}, {},
            { transport(C::Position), m_ui->videoPositionSliderForFullScreen } },
        { nullptr, nullptr, {}, "main.tooltip.list", {}, {}, { m_ui->recordButtonImageView } },
        { nullptr, nullptr, {}, "main.tooltip.map", {}, {}, { m_ui->informationButtonImageView } },
        { nullptr, nullptr, {}, "menu.title", {}, {}, { m_ui->menuButton } },
    };
}

// Captions of the GPS fields under the map.
void TRVAppDelegate::setFieldCaptions()
{
    const std::pair<QLabel *, const char *> captions[] = {
        { m_ui->speedLabel, "main.label.speed" },
        { m_ui->longitudeLabel, "main.label.longitude" },
        { m_ui->latitudeLabel, "main.label.latitude" },
        { m_ui->hdopLabel, "main.label.hdop" },
        { m_ui->sateliteLabel, "main.label.satellites" },
    };
    for (const auto &[label, key] : captions)
        label->setText(trText(key));
}

TRVPlayInfo *TRVAppDelegate::playInfo() const
{
    return m_parts ? m_parts->playback->playInfo() : nullptr;
}

qint64 TRVAppDelegate::mediaIndex() const
{
    return m_parts ? m_parts->playback->mediaIndex() : -1;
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

// The video view goes over player1BackgroundView and stays hidden until a recording plays; the
// loading indicator stays above both.
void TRVAppDelegate::createPlayer()
{
    m_parts->video1View.reset(new TRVVideoView(m_ui->videoContainerView));
    m_parts->video1View->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_ui->videoContainerLayout->addWidget(m_parts->video1View.get(), 0, 0);
    m_parts->video1View->hide();
    // Placed by the playback binder (centred over the head box), so no layout moves it back.
    m_ui->videoContainerLayout->removeWidget(m_ui->progressIndicator);
    m_ui->progressIndicator->raise();
    auto owned = std::make_unique<TRVVlcPlayer>(); // starts the shared libVLC instance
    TRVVlcPlayer *player = owned.get();
    m_parts->player = std::move(owned);
    m_parts->video1View->setPlayer(m_parts->player.get());
    // The window still opens; it says why nothing can play once it is on screen.
    m_playerStartError = player->startError();
    if (!m_playerStartError.isEmpty())
        m_errorAlerts->setPlayerUnavailable(m_playerStartError);
}

void TRVAppDelegate::buildMenu()
{
    m_menu = new QMenu(m_window);
    m_commands = new TRVCommandTable(
        m_window, m_menu, [this] { return focusTakesKey(m_mapWebView); }, this);
    m_commands->add(commandRows());
    m_ui->menuButton->setMenu(m_menu);
    m_ui->menuButton->setPopupMode(QToolButton::InstantPopup);
    m_ui->menuButton->setText(trText("menu.title"));
}

void TRVAppDelegate::initMediaListTableView()
{
    m_mediaListModel = new TRVMediaListModel(this);
    TRVMediaListView *table = m_ui->mediaListTableView;
    table->setModel(m_mediaListModel);
    QHeaderView *header = table->horizontalHeader();
    header->resizeSection(TRVMediaListModel::SaveModeColumn, kSaveModeColumnWidth);
    header->resizeSection(TRVMediaListModel::DateColumn, kDateColumnWidth);
    header->resizeSection(TRVMediaListModel::TimeColumn, kTimeColumnWidth);
    // The file column is narrower than a recording's name; keep its channel and extension visible.
    table->setTextElideMode(Qt::ElideMiddle);
}

void TRVAppDelegate::loadMapPage()
{
    m_mapPage->loadPage(TRVMapPage::pageNameForLanguage(interfaceLanguage()));
}

void TRVAppDelegate::applicationDidFinishLaunching()
{
    if (interfaceLanguage() != QLatin1String("auto"))
        storeInterfaceLanguage();
    if (interfaceLanguage() == QLatin1String("ko"))
        m_bKorean = true;
    else if (interfaceLanguage() == QLatin1String("en"))
        m_bKorean = false;

    m_window->setContentFrame(minWindowFrame());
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
    QSettings settings;
    const QLatin1String key(AppSettingsKeys::AppleLanguages);
    const QStringList languages
        = settings.contains(key) ? settings.value(key).toStringList() : QLocale::system().uiLanguages();
    for (const QString &language : languages)
        TRVLog() << QStringLiteral("SUPPORT_LANGUAGE=%1").arg(language);
    settings.setValue(key, QStringList { interfaceLanguage() });
}

QSize TRVAppDelegate::minWindowSize()
{
    return TRVPlaybackController::minWindowSize();
}

QRect TRVAppDelegate::minWindowFrame() const
{
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QSize size = minWindowSize();
    if (!screen)
        return QRect(QPoint(0, 0), size);
    const QRect visible = screen->availableGeometry();
    const QPoint origin = visible.topLeft()
        + QPoint((visible.width() - size.width()) / 2, (visible.height() - size.height()) / 2);
    return QRect(origin, size);
}

bool TRVAppDelegate::isFullScreen() const
{
    return m_window->isFullScreen();
}

void TRVAppDelegate::reloadMediaList()
{
    m_rightViewMode = kRightViewList;
    updateSideViewButton();
    const QVector<TRVMediaPtr> medias = m_mediaList->medias();
    m_mediaListModel->setMedias(medias);
    if (m_parts)
        m_parts->drive->setMedias(medias);
    emit mediaListReloaded();
    // After the list is on show: the marks come as they are found.
    m_impactMarker->start(medias);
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
    if (isFullScreen())
        m_window->leaveFullscreen();
    else
        m_window->enterFullscreen();
}

void TRVAppDelegate::clickMediaListViewButton()
{
    if (m_rightViewMode == kRightViewList)
        return;
    m_rightViewMode = kRightViewList;
    updateSideViewButton();
}

void TRVAppDelegate::clickMapViewButton()
{
    if (m_rightViewMode == kRightViewMap)
        return;
    m_rightViewMode = kRightViewMap;
    updateSideViewButton();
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
    const bool map = m_rightViewMode == kRightViewMap;
    setButtonImage(
        m_ui->recordButtonImageView, map ? QStringLiteral("record_n") : QStringLiteral("record_p"));
    setButtonImage(m_ui->informationButtonImageView,
        map ? QStringLiteral("information_p") : QStringLiteral("information_n"));
    layoutMapContainer();
}

void TRVAppDelegate::createMapWebView()
{
    if (m_mapWebView)
        return;
    prepareWebViewGraphics();
    m_mapWebView = new QWebEngineView(m_ui->mapContainerTopView);
    m_mapWebView->setObjectName(QStringLiteral("mapWebView"));
    m_ui->mapContainerTopLayout->addWidget(m_mapWebView);
    m_mapPage->setView(m_mapWebView);
}

void TRVAppDelegate::layoutMapContainer()
{
    const bool map = m_rightViewMode == kRightViewMap;
    if (map)
        createMapWebView();
    m_ui->mapContainerView->setVisible(map);
    m_ui->mediaListScrollView->setVisible(!map);
}

// Normal: head, video with G-sensor and control areas, right column. Full screen: the video and
// the control strip only.
void TRVAppDelegate::layoutWindow()
{
    const bool full = isFullScreen();
    m_ui->headBox->setVisible(!full);
    m_ui->bodyRightBox->setVisible(!full);
    m_ui->bodyLayout->setContentsMargins(full ? QMargins(0, 0, 0, kFullScreenBottomMargin)
                                              : QMargins(kBodyMargin, 0, kBodyMargin, kBodyBottomMargin));
    m_ui->bodyLayout->setSpacing(full ? 0 : kBodyMargin);
    m_ui->gsensorBox->setVisible(!full);
    m_fullScreenControls->setFullScreen(full);
    m_ui->mediaControlBoxForFullScreen->setVisible(full);
    m_ui->bodyLeftLayout->setSpacing(full ? 0 : kBodyLeftSpacing);
    if (!full)
        layoutMapContainer();
}

// The picture keeps its shape inside the video area, so the area's height alone overstates the
// scale wherever the width limits the picture (as at the window's start size).
void TRVAppDelegate::updateSizeText()
{
    const TRVPlayInfo *info = playInfo();
    if (!info || info->scale() <= 0.0 || !m_parts)
        return;
    const QSize picture = m_parts->player->videoSize();
    if (picture.isEmpty())
        return;
    QRect drawn = m_parts->video1View->pictureRect();
    if (drawn.isEmpty())
        drawn = QRect(QPoint(), picture.scaled(m_parts->video1View->size(), Qt::KeepAspectRatio));
    m_ui->mediaControlBox->setSizeText(QString::asprintf("%.2fx", double(drawn.height()) / picture.height()));
}

bool TRVAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_parts && watched == m_parts->video1View.get() && event->type() == QEvent::Resize)
        updateSizeText();
    if (watched == m_window) {
        if (event->type() == QEvent::Close) {
            // A card being formatted gets its settings file back only if the viewer stays.
            if (QWidget *busy = m_windowLauncher->busyWindow()) {
                event->ignore();
                busy->raise();
                showAlert(m_window, QStringLiteral("TORVA"), trText("msg.quit_while_formatting"));
                return true;
            }
            windowWillClose();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TRVAppDelegate::createCardMonitor()
{
    m_cardBar = new TRVCardBar(m_ui->videoBox);
    m_ui->videoBoxLayout->addWidget(m_cardBar, 0, 0, Qt::AlignTop);
    m_cardMonitor = new TRVCardMonitor(this);
}

void TRVAppDelegate::cardMounted(const QString &mountPath, const QString &volumeName)
{
    const QString folder = m_mediaList->directoryPath();
    if (folder.isEmpty()) {
        openMediaDirectory(mountPath);
        return;
    }
    if (!isOnVolume(folder, mountPath))
        m_cardBar->offer(mountPath, volumeName);
}

void TRVAppDelegate::volumeUnmounted(const QString &mountPath)
{
    if (m_cardBar->offeredPath() == mountPath)
        m_cardBar->dismiss();
    const QString folder = m_mediaList->directoryPath();
    if (folder.isEmpty() || !isOnVolume(folder, mountPath))
        return;
    TRVLog() << "the open folder's volume is gone:" << mountPath;
    stopPlay();
    m_impactMarker->cancel();
    m_mediaList->clear();
    m_evidence->clearClipMarks();
    m_mediaListModel->reload(*m_mediaList);
    setMediaIndex(-1);
    emit mediaListReloaded();
    showAlert(m_window, QStringLiteral("TORVA"), trText("msg.card_removed"));
    emit openVolumeLost(mountPath);
}

void TRVAppDelegate::windowWillClose()
{
    stopPlay();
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
