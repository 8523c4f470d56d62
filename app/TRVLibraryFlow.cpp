#include "TRVLibraryFlow.h"

#include "LibraryFormatGuard.h"
#include "LibrarySettings.h"
#include "MovieLength.h"
#include "SystemHelpers.h"
#include "TRVBackupWindowController.h"
#include "TRVCardMonitor.h"
#include "TRVDriveController.h"
#include "TRVLibraryWindowController.h"
#include "TRVMediaList.h"
#include "TRVTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

bool isSameFolder(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QDir(a).canonicalPath() == QDir(b).canonicalPath();
}

} // namespace

TRVLibraryFlow::TRVLibraryFlow(QWidget *window, TRVMediaList *mediaList, TRVCardMonitor *cardMonitor)
    : m_window(window)
    , m_mediaList(mediaList)
    , m_cardMonitor(cardMonitor)
{
    // The format window counts what the library lacks; the guard outlives no window of its own.
    m_window->installEventFilter(this);
    const QPointer<TRVLibraryFlow> self(this);
    installLibraryFormatGuard([self](const ZNUSBDiskEntity &volume) {
        if (self)
            self->backUpCardAt(volume.mountedURL().toLocalFile());
    });
}

TRVLibraryFlow::~TRVLibraryFlow() = default;

void TRVLibraryFlow::backUpCard()
{
    if (!m_cardMonitor->cardPath().isEmpty()) {
        backUpCardAt(m_cardMonitor->cardPath());
        return;
    }
    // An open folder of recordings is a card (or a copy of one), unless it is the library itself.
    const QString folder = m_mediaList->directoryPath();
    const QString library = libraryFolderSetting();
    if (!folder.isEmpty() && !m_mediaList->medias().isEmpty()
        && (library.isEmpty() || QDir(folder).canonicalPath() != QDir(library).canonicalPath())) {
        backUpCardAt(folder);
        return;
    }
    showAlert(m_window, QStringLiteral("TORVA"), trText("archive.no_card"));
}

void TRVLibraryFlow::backUpCardAt(const QString &cardRoot)
{
    if (cardRoot.isEmpty())
        return;
    if (!m_backupWindow) {
        m_backupWindow = std::make_unique<TRVBackupWindowController>(m_window);
        connect(m_backupWindow.get(), &TRVBackupWindowController::backupFinished, this,
            &TRVLibraryFlow::backupFinished);
    }
    TRVBackupWindowController *window = m_backupWindow.get();
    // One backup at a time: asked again, the running one comes to the front.
    if (!window->isRunning()) {
        window->show();
        if (!window->backUpCard(cardRoot)) {
            window->hide();
            return;
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void TRVLibraryFlow::openLibrary()
{
    QString folder = libraryFolderSetting();
    if (folder.isEmpty()) {
        folder = QFileDialog::getExistingDirectory(
            m_window, trText("archive.choose_library"), suggestedLibraryFolder());
        if (folder.isEmpty())
            return;
        setLibraryFolderSetting(folder);
    }
    if (!m_libraryWindow) {
        m_libraryWindow = std::make_unique<TRVLibraryWindowController>(m_window);
        connect(m_libraryWindow.get(), &TRVLibraryWindowController::recordingActivated, this,
            &TRVLibraryFlow::playLibraryMoment);
        // Files added by hand, or a backup: the main list follows the index.
        connect(m_libraryWindow.get(), &TRVLibraryWindowController::libraryLoaded, this, [this] {
            if (mainListShowsLibrary() && !m_libraryWindow->indexNeedsReindex())
                refillMainList();
        });
    }
    QString error;
    if (!m_libraryWindow->openLibrary(folder, &error)) {
        showAlert(m_window, QStringLiteral("TORVA"), trText("archive.library_error").arg(error));
        return;
    }
    // The library keeps the camera's names, so it lists and plays as a card does.
    if (!mainListShowsLibrary()) {
        if (m_libraryWindow->indexNeedsReindex()) {
            // No index to list from yet: the files show as a card's do until it has been made again.
            m_libraryListPending = true;
            emit openFolderRequested(folder);
        } else {
            emit mainListReplacing();
            m_mediaList->setMedias(m_libraryWindow->libraryFolder(), m_libraryWindow->allMedias());
        }
    }
    m_libraryWindow->show();
    m_libraryWindow->raise();
}

void TRVLibraryFlow::playLibraryMoment(const QString &path, double seconds)
{
    if (!m_drive)
        return;
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QVector<TRVMediaPtr> medias = m_mediaList->medias();
    for (qsizetype row = 0; row < medias.size(); ++row) {
        if (QFileInfo(medias[row]->path()).canonicalFilePath() != wanted)
            continue;
        const double length = movieLengthSeconds(path);
        const double fraction = length > 0 ? std::clamp(seconds / length, 0.0, 1.0) : 0.0;
        m_drive->playAt(row, fraction);
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // The library's list is still being read: tried again once it shows.
    if (m_libraryListPending) {
        connect(
            this, &TRVLibraryFlow::listShown, this,
            [this, path, seconds] { playLibraryMoment(path, seconds); }, Qt::SingleShotConnection);
        return;
    }
    emit playFailed(path);
}

void TRVLibraryFlow::mediaListShown()
{
    m_libraryListPending = false;
    emit listShown();
}

TRVIndexedMarks TRVLibraryFlow::indexedMarks() const
{
    if (!mainListShowsLibrary() || m_libraryWindow->indexNeedsReindex())
        return {};
    return { m_libraryWindow->libraryFolder(), m_libraryWindow->allRecordings() };
}

bool TRVLibraryFlow::mainListShowsLibrary() const
{
    return m_libraryWindow && isSameFolder(m_mediaList->directoryPath(), m_libraryWindow->libraryFolder());
}

void TRVLibraryFlow::refillMainList()
{
    const qint64 row = m_playback ? m_playback->mediaIndex() : -1;
    const TRVMediaPtr playing = m_mediaList->mediaAtIndex(row);
    m_mediaList->setMedias(m_libraryWindow->libraryFolder(), m_libraryWindow->allMedias());
    if (!playing || !m_playback)
        return;
    const QVector<TRVMediaPtr> medias = m_mediaList->medias();
    for (qsizetype i = 0; i < medias.size(); ++i) {
        if (medias.at(i)->pathView() == playing->pathView()) {
            m_playback->setMediaIndex(i);
            return;
        }
    }
}

bool TRVLibraryFlow::eventFilter(QObject *watched, QEvent *event)
{
    // Before the main window's own test, so a backup is asked about before anything closes.
    if (watched == m_window && event->type() == QEvent::Close && m_backupWindow
        && m_backupWindow->isRunning()) {
        event->ignore();
        askBeforeQuitting();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TRVLibraryFlow::askBeforeQuitting()
{
    m_backupWindow->raise();
    if (m_quitQuestion) {
        m_quitQuestion->raise();
        return;
    }
    auto *box = new QMessageBox(m_window);
    box->setObjectName(QStringLiteral("quitWhileBackingUp"));
    box->setIcon(QMessageBox::Warning);
    box->setText(QStringLiteral("TORVA"));
    box->setInformativeText(trText("archive.quit_while_backing_up"));
    QPushButton *wait = box->addButton(trText("archive.quit_when_done"), QMessageBox::AcceptRole);
    wait->setObjectName(QStringLiteral("quitWhenDone"));
    QPushButton *cancel = box->addButton(trText("archive.cancel_and_quit"), QMessageBox::DestructiveRole);
    cancel->setObjectName(QStringLiteral("cancelBackupAndQuit"));
    QPushButton *stay = box->addButton(trText("archive.stay"), QMessageBox::RejectRole);
    stay->setObjectName(QStringLiteral("stay"));
    // Staying loses nothing, so it is the answer of Return and Escape.
    box->setDefaultButton(stay);
    box->setEscapeButton(stay);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    fitAlertTitle(box);
    connect(box, &QMessageBox::finished, this, [this, box, wait, cancel] {
        if (box->clickedButton() == wait) {
            m_quitAfterBackup = QuitAfterBackup::WhenDone;
        } else if (box->clickedButton() == cancel) {
            m_quitAfterBackup = QuitAfterBackup::Always;
            if (m_backupWindow)
                m_backupWindow->cancel();
        } else {
            m_quitAfterBackup = QuitAfterBackup::No;
            return;
        }
        // Asked while the answer was on screen, it may have ended already.
        if (m_backupWindow && !m_backupWindow->isRunning())
            backupFinished();
    });
    m_quitQuestion = box;
    box->open();
}

void TRVLibraryFlow::backupFinished()
{
    // What was copied, even by a backup cut short, shows in the library's lists.
    if (m_libraryWindow && isSameFolder(m_libraryWindow->libraryFolder(), m_backupWindow->libraryFolder()))
        m_libraryWindow->reload();
    const QuitAfterBackup quit = std::exchange(m_quitAfterBackup, QuitAfterBackup::No);
    // A backup that did not copy everything keeps the viewer open on its alert, which says why.
    if (quit == QuitAfterBackup::Always
        || (quit == QuitAfterBackup::WhenDone && m_backupWindow->lastOutcome().ok()))
        m_window->close();
}
