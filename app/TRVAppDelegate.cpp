#include "TRVAppDelegate.h"

#include "CustomWindow.h"
#include "InterfaceLanguage.h"
#include "SettingsKeys.h"
#include "TRVLog.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"
#include "TRVTexts.h"
#include "TRVVideoView.h"
#include "TRVVlcPlayer.h"
#include "ZNImageButton.h"
#include "ZNThreePartImageView.h"
#include "ZNVideoBackgroundImageView.h"
#include "ui_TRVAppDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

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

} // namespace

TRVAppDelegate::TRVAppDelegate(QObject *parent)
    : QObject(parent)
    , m_ui(std::make_unique<Ui::TRVAppDelegate>())
{
    m_window = createWindow();
    m_window->installEventFilter(this);

    createPlayer();
    m_mediaList = std::make_unique<TRVMediaList>();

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
        { m_ui->jumpBackwardButton, "icon_backward_n" },
        { m_ui->jumpForwardButton, "icon_forward_n" },
        { m_ui->decreaseSpeedButton, "icon_speed_down_n" },
        { m_ui->increaseSpeedButton, "icon_speed_up_n" },
        { m_ui->sizeDownButton, "icon_size_down_n" },
        { m_ui->sizeUpButton, "icon_size_up_n" },
        { m_ui->fullScreenButton, "icon_fullscreen_n" },
        { m_ui->captureButton, "icon_capture_n" },
        { m_ui->printButton, "icon_print_n" },
        { m_ui->volumeDownButton, "icon_volume_down_n" },
        { m_ui->volumeUpButton, "icon_volume_up_n" },
        { m_ui->playButton, "icon_play_n" },
    };
    for (const auto &[button, image] : buttonImages)
        setButtonImage(button, image);

    initMediaListTableView();
    buildMenu();

    m_mediaList->setDelegate(this);
    connect(
        m_ui->recordButtonImageView, &QToolButton::clicked, this, &TRVAppDelegate::clickMediaListViewButton);
    connect(
        m_ui->informationButtonImageView, &QToolButton::clicked, this, &TRVAppDelegate::clickMapViewButton);
    connect(m_ui->fullScreenButton, &ZNImageButton::clicked, this, &TRVAppDelegate::toggleFullScreen);
    connect(m_window, &CustomWindow::isFullScreenChanged, this, &TRVAppDelegate::layoutWindow);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TRVAppDelegate::die);

    m_rightViewMode = kRightViewList;
    updateSideViewButton();
    loadMapPage();
    layoutWindow();
}

TRVAppDelegate::~TRVAppDelegate()
{
    die();
    // A scan may be waiting for the main thread to take its notice; let it through, then the
    // library can wait for its scans without both threads waiting on each other.
    m_closing = true;
    while (m_pendingHandovers.load() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m_mediaList.reset();
    delete m_window;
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
    m_video1View = new TRVVideoView(m_ui->videoContainerView);
    m_video1View->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_ui->videoContainerLayout->addWidget(m_video1View, 0, 0);
    m_video1View->hide();
    m_ui->progressIndicator->raise();
    m_player = new TRVVlcPlayer(this); // starts the shared libVLC instance
    m_video1View->setPlayer(m_player);
}

void TRVAppDelegate::buildMenu()
{
    m_menu = new QMenu(m_window);
    auto addAction = [this](const char *key, const QKeySequence &shortcut, auto slot) {
        QAction *action = m_menu->addAction(trText(key));
        action->setShortcut(shortcut);
        // Shortcuts must work while the menu is closed too.
        m_window->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addAction("menu.open_folder", QKeySequence::Open, &TRVAppDelegate::openMediaDirectoryDialog);
    addAction("menu.settings", QKeySequence(), &TRVAppDelegate::showSettingPanel);
    addAction("menu.clock", QKeySequence(), &TRVAppDelegate::showTimeSetupPanel);
    m_menu->addSeparator();
    addAction("menu.quit", QKeySequence::Quit, &TRVAppDelegate::closeWindow);

    m_ui->menuButton->setMenu(m_menu);
    m_ui->menuButton->setPopupMode(QToolButton::InstantPopup);
    m_ui->menuButton->setText(trText("menu.title"));
    connect(m_ui->openFolderButton, &ZNImageButton::clicked, this, &TRVAppDelegate::openMediaDirectoryDialog);
    connect(m_ui->settingButton, &ZNImageButton::clicked, this, &TRVAppDelegate::showSettingPanel);
    connect(m_ui->clockButton, &ZNImageButton::clicked, this, &TRVAppDelegate::showTimeSetupPanel);
    connect(m_ui->closeButton, &ZNImageButton::clicked, this, &TRVAppDelegate::closeWindow);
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
    connect(table, &QAbstractItemView::doubleClicked, this, &TRVAppDelegate::changeAndPlay);
    connect(table, &TRVMediaListView::folderDropped, this, &TRVAppDelegate::openMediaDirectory);
}

void TRVAppDelegate::loadMapPage()
{
    const QString page
        = interfaceLanguage() == QLatin1String("ko") ? QStringLiteral("map2") : QStringLiteral("map2_eng");
    m_ui->mapWebView->load(QUrl(QStringLiteral("qrc") + mapPagePath(page)));
}

void TRVAppDelegate::applicationDidFinishLaunching()
{
    if (interfaceLanguage() != QLatin1String("auto"))
        storeInterfaceLanguage();
    if (interfaceLanguage() == QLatin1String("ko"))
        m_bKorean = true;
    else if (interfaceLanguage() == QLatin1String("en"))
        m_bKorean = false;

    m_window->setGeometry(minWindowFrame());
    m_window->setInitialFrame(m_window->geometry());
    m_window->show();
    m_mediaIndex = -1;
}

// Logs the languages the user prefers (the stored choice, else the system's), then stores the
// build's language for the next start.
void TRVAppDelegate::storeInterfaceLanguage()
{
    QSettings settings;
    const QLatin1String key(SettingsKeys::AppleLanguages);
    const QStringList languages
        = settings.contains(key) ? settings.value(key).toStringList() : QLocale::system().uiLanguages();
    for (const QString &language : languages)
        TRVLog() << QStringLiteral("SUPPORT_LANGUAGE=%1").arg(language);
    settings.setValue(key, QStringList { interfaceLanguage() });
}

QSize TRVAppDelegate::minWindowSize()
{
    return QSize(1020, 640);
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

void TRVAppDelegate::mediaListChanged(TRVMediaList *)
{
    if (QThread::currentThread() == thread()) {
        reloadMediaList();
        return;
    }
    ++m_pendingHandovers;
    if (!m_closing) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_closing)
                    reloadMediaList();
            },
            Qt::BlockingQueuedConnection);
    }
    --m_pendingHandovers;
}

void TRVAppDelegate::reloadMediaList()
{
    m_rightViewMode = kRightViewList;
    updateSideViewButton();
    m_mediaListModel->reload(*m_mediaList);
    emit mediaListReloaded();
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
    m_mediaList->setDirectoryPath(path);
}

void TRVAppDelegate::showSettingPanel()
{
    TRVLog() << QStringLiteral("showSettingPanel");
}

void TRVAppDelegate::showTimeSetupPanel()
{
    TRVLog() << QStringLiteral("showTimeSetupPanel");
}

void TRVAppDelegate::closeWindow()
{
    m_window->close();
}

void TRVAppDelegate::toggleFullScreen()
{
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
}

void TRVAppDelegate::stopPlay()
{
    if (m_player)
        m_player->stop();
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

void TRVAppDelegate::layoutMapContainer()
{
    const bool map = m_rightViewMode == kRightViewMap;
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
    m_ui->mediaControlBox->setVisible(!full);
    m_ui->mediaControlBoxForFullScreen->setVisible(full);
    m_ui->bodyLeftLayout->setSpacing(full ? 0 : kBodyLeftSpacing);
    if (!full)
        layoutMapContainer();
}

bool TRVAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Close)
            windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}

void TRVAppDelegate::windowWillClose()
{
    stopPlay();
}

// Stops playback and releases the player and its view.
void TRVAppDelegate::die()
{
    stopPlay();
    delete m_video1View;
    m_video1View = nullptr;
    delete m_player;
    m_player = nullptr;
}
