#pragma once

#include "TRVCommandTable.h"
#include "TRVMediaList.h"
#include "TRVPlayerParts.h"

#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>

#include <memory>

namespace Ui {
class TRVAppDelegate;
}
class CustomWindow;
class TRVBackupWindowController;
class TRVCardBar;
class TRVCardMonitor;
class TRVCardWatch;
class TRVCloseGuard;
class QKeySequence;
class QMenu;
class QModelIndex;
class TRVCupsPrintService;
class TRVDriveController;
class TRVImpactTicks;
class TRVErrorAlerts;
class TRVEvidenceFlows;
class TRVFrameCapture;
class TRVFullScreenControls;
class TRVInsetPlayback;
class TRVLibraryFlow;
class TRVLibraryWindowController;
class TRVMainWindowChrome;
class TRVMapPage;
class TRVMediaListModel;
class TRVMediaListPanel;
class TRVMediaPlayer;
class TRVPlaybackController;
class TRVPlayInfo;
class TRVScanNotifier;
class TRVSettingsFileFlow;
class TRVTrackExportFlow;
class TRVTelemetryDisplay;
class TRVWindowLauncher;

// Controller of the main window: builds the window and the recording library, lays the window
// out, opens folders and keeps the list. Playback with its transport controls, the telemetry
// display and capture live in their own classes; this one wires them to the window.
class TRVAppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit TRVAppDelegate(QObject *parent = nullptr);
    ~TRVAppDelegate() override;

    // Start-up, once the application runs: language, window frame, list registration; shows
    // the window.
    void applicationDidFinishLaunching();

    CustomWindow *window() const { return m_window; }
    TRVMediaList *mediaList() const { return m_mediaList.get(); }
    TRVMediaListModel *mediaListModel() const;
    // The other camera's recording beside the main one; null once the players are released.
    TRVInsetPlayback *insetPlayback() const { return m_parts ? m_parts->insetPlayback.get() : nullptr; }
    // Null once the player has been released.
    TRVPlaybackController *playback() const { return m_parts ? m_parts->playback.get() : nullptr; }
    // The loaded recording's drive; null once the player has been released.
    TRVDriveController *drive() const { return m_parts ? m_parts->drive.get() : nullptr; }
    TRVFrameCapture *frameCapture() const { return m_parts ? m_parts->frameCapture.get() : nullptr; }
    // The clip's marks (I / O), the clip, share-video and repair flows.
    TRVEvidenceFlows *evidence() const { return m_evidence.get(); }
    // The library's backups, its list and search; its windows are made when first asked for.
    TRVLibraryFlow *libraryFlow() const { return m_libraryFlow.get(); }

public slots:
    void openMediaDirectoryDialog();
    void openMediaDirectory(const QString &path);
    void showSettingPanel();
    // Opens the settings window on a settings file the user picks (a copy of the card's).
    void openSettingFileDialog();
    void showTimeSetupPanel();
    void showDriveRecordsPanel();
    // Asks whether the drive's or the recording's track is wanted, then where to save it.
    void exportTrackDialog();
    void closeWindow();
    void toggleFullScreen();
    void clickMediaListViewButton();
    void clickMapViewButton();
    void changeAndPlay(const QModelIndex &index);
    void stopPlay();
    void layoutWindow();
    // Shows the list or the map by rightViewMode, with the buttons' images to match.
    void updateSideViewButton();
    // The inserted card, else the open folder when it holds a card's recordings.
    void backUpCard();
    void backUpCardAt(const QString &cardRoot);
    // The library folder (asked once) in the list, with its days and search beside it.
    void openLibrary();
    // A recording of the library at a moment of it (seconds from its start).
    void playLibraryMoment(const QString &path, double seconds);

signals:
    // A double click on a row asks for that recording to be played.
    void playRequested(qint64 index);
    // The library has a new list and the table shows it.
    void mediaListReloaded();
    // The start-up read of the card's speed unit is over (with or without a card): speeds in miles
    // as the card's settings file says, else kilometres.
    void speedUnitRead(bool miles);
    // The open folder's volume went away: playback stopped, the list emptied, the user told.
    void openVolumeLost(const QString &mountPath);
    // libVLC could not be started: the window is open, nothing can play (the reason in libVLC's words).
    void playerUnavailable(const QString &reason);

private:
    CustomWindow *createWindow();
    void setMediaIndex(qint64 index);
    void createPlayback();
    // The connections, by direction.
    void connectLibraryToWindow();
    void connectPlaybackToWindow();
    void connectWindowToPlayback();
    void connectCardToWindow();
    void connectLibraryWindows();
    void buildMenu();
    void storeInterfaceLanguage();
    void showDrive();
    void reloadMediaList();
    void createCardMonitor();
    // A failed load: a recording that was not closed is offered for repair, others are reported.
    void loadFailed(const QString &path);
    void closeLostFolder(const QString &mountPath);
    void applicationWillTerminate();

    // Members go in reverse order: the player parts before the window, the library last.
    std::unique_ptr<TRVMediaList> m_mediaList;
    std::unique_ptr<Ui::TRVAppDelegate> m_ui;
    std::unique_ptr<CustomWindow> m_windowHolder; // the main window (top level, so not a child)
    CustomWindow *m_window = nullptr; // m_windowHolder's window
    // The players and all that holds them, released together on termination.
    std::unique_ptr<TRVPlayerParts> m_parts;
    QMenu *m_menu = nullptr;
    TRVCommandTable *m_commands = nullptr; // child
    // Dialog flows of the menu, each its own small class.
    TRVSettingsFileFlow *m_settingsFileFlow = nullptr; // child
    TRVTrackExportFlow *m_trackExportFlow = nullptr; // child
    // Its dialogs are the window's, and it follows the playback parts: gone before both.
    std::unique_ptr<TRVEvidenceFlows> m_evidence;
    // Its dialogs are the window's: gone before it.
    std::unique_ptr<TRVLibraryFlow> m_libraryFlow;
    TRVMediaListPanel *m_listPanel = nullptr; // child
    TRVMapPage *m_mapPage = nullptr; // child
    TRVImpactTicks *m_impactTicks = nullptr; // on videoPositionSlider
    TRVImpactTicks *m_impactTicksForFullScreen = nullptr;
    TRVFullScreenControls *m_fullScreenControls = nullptr; // child
    std::unique_ptr<TRVTelemetryDisplay> m_telemetryDisplay;
    TRVMainWindowChrome *m_chrome = nullptr; // child
    TRVWindowLauncher *m_windowLauncher = nullptr; // child
    TRVErrorAlerts *m_errorAlerts = nullptr; // child
    TRVCloseGuard *m_closeGuard = nullptr; // child
    TRVScanNotifier *m_scanNotifier = nullptr; // child
    TRVCardMonitor *m_cardMonitor = nullptr; // child
    TRVCardBar *m_cardBar = nullptr; // over the video
    TRVCardWatch *m_cardWatch = nullptr; // child
    QString m_playerStartError;
};
