#pragma once

#include "TRVDriveController.h"
#include "TRVImpactMarker.h"
#include "TRVPlaybackController.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QMessageBox;
class QWidget;
class TRVBackupWindowController;
class TRVCardMonitor;
class TRVLibraryWindowController;
class TRVMediaList;

// The library in the main window: backups of the inserted card or the open card folder (the menu,
// the card bar, the format window's "Back Up First"), "Open Library" in the main list from its index
// with its days and search in a window beside it, and a moment of it played in the main window.
// Quitting while a backup runs asks first; a finished backup shows in the library's lists.
class TRVLibraryFlow : public QObject
{
    Q_OBJECT
public:
    TRVLibraryFlow(QWidget *window, TRVMediaList *mediaList, TRVCardMonitor *cardMonitor);
    ~TRVLibraryFlow() override;

    // What plays a moment of the library and what plays the list; they may go before this flow.
    void setPlayback(TRVPlaybackController *playback, TRVDriveController *drive)
    {
        m_playback = playback;
        m_drive = drive;
    }

    // The library's windows, made when first asked for; null before.
    TRVBackupWindowController *backupWindow() const { return m_backupWindow.get(); }
    TRVLibraryWindowController *libraryWindow() const { return m_libraryWindow.get(); }
    // The index's rows while the main list shows the library from it, so that its impacts and
    // damaged recordings are marked without reading the files; empty otherwise.
    TRVIndexedMarks indexedMarks() const;

public slots:
    // The inserted card, else the open folder when it holds a card's recordings.
    void backUpCard();
    void backUpCardAt(const QString &cardRoot);
    // The library folder (asked once) in the list, with its days and search beside it.
    void openLibrary();
    // A recording of the library at a moment of it (seconds from its start).
    void playLibraryMoment(const QString &path, double seconds);
    // The main window's table shows the media list's new list.
    void mediaListShown();

signals:
    // The main list is to show this folder (scanned as a card is).
    void openFolderRequested(const QString &folder);
    // The main list is about to show the library in place of another folder: what plays and the
    // clip's marks belong to the old one.
    void mainListReplacing();
    // The recording cannot be played here.
    void playFailed(const QString &path);
    // The main list shows the media list's new list (after mediaListShown).
    void listShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class QuitAfterBackup { No, WhenDone, Always };

    bool mainListShowsLibrary() const;
    // The main list from the library window's rows, the playing recording kept playing.
    void refillMainList();
    void askBeforeQuitting();
    void backupFinished();

    QWidget *m_window;
    TRVMediaList *m_mediaList;
    TRVCardMonitor *m_cardMonitor;
    QPointer<TRVPlaybackController> m_playback;
    QPointer<TRVDriveController> m_drive;
    QPointer<QMessageBox> m_quitQuestion;
    QuitAfterBackup m_quitAfterBackup = QuitAfterBackup::No;
    // Their dialogs are the main window's: gone before it, as this flow is.
    std::unique_ptr<TRVBackupWindowController> m_backupWindow;
    std::unique_ptr<TRVLibraryWindowController> m_libraryWindow;
    bool m_libraryListPending = false; // the library opened, its list not yet read
};
