/*
 * Saves the shown frame, alone or joined with a second player's, to a file the user picks. A
 * capture asks the player for a temporary JPEG and goes on when snapshotTaken() reports that path;
 * with two players, finishBoth() waits for both reports. offerSnapshot() then asks for a target,
 * saves, opens the saved copy and deletes the temporary file. A non-empty m_pendingSnapshot means
 * a report is still awaited and keeps another capture from starting. Once the reports are in, the
 * flow ends with captureEnded(), whether or not anything was saved.
 */
#include "TRVFrameCapture.h"

#include "CaptureFiles.h"
#include "SystemHelpers.h"
#include "TRVFileWriter.h"
#include "TRVFramePrinter.h"
#include "TRVLog.h"
#include "TRVMedia.h"
#include "TRVMediaPlayer.h"
#include "TRVTexts.h"
#include "TRVVideoFrameBuffer.h"

#include <QAction>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>

namespace {

bool failWith(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The image format the file name asks for; empty when it names none Qt can write.
QByteArray formatForName(const QString &path)
{
    // "Shot.JPG" gives "jpeg" and "shot.png" gives "png". A missing or unknown suffix gives an
    // empty format, and saveSnapshotAs() then keeps the JPEG data.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpg" || suffix == "jpeg")
        return QByteArrayLiteral("jpeg");
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

} // namespace

TRVFrameCapture::TRVFrameCapture(
    TRVMediaPlayer *player, TRVPrintService *printService, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_window(window)
    , m_printer(new TRVFramePrinter(player, printService, window, this))
    , m_captureAction(new QAction(trText("main.tooltip.capture"), this))
    , m_captureBothAction(new QAction(trText("main.capture_both"), this))
{
    // A window shortcut works whichever widget of the window has the focus, once the action has
    // been added to a widget there.
    m_captureBothAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_captureBothAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_captureBothAction, &QAction::triggered, this, &TRVFrameCapture::captureBoth);
    m_captureAction->setShortcut(QKeySequence::Save);
    m_captureAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_captureAction, &QAction::triggered, this, &TRVFrameCapture::captureVideo);
    if (m_player)
        connect(m_player, &TRVMediaPlayer::snapshotTaken, this, &TRVFrameCapture::snapshotTaken);
}

TRVFrameCapture::~TRVFrameCapture()
{
    // Covers a capture still waiting for the player or for the user's answer; empty paths do
    // nothing.
    removeCaptureFile(m_pendingSnapshot);
    removeCaptureFile(m_pendingSecond);
    removeCaptureFile(m_offeredSnapshot);
}

QAction *TRVFrameCapture::printAction() const
{
    return m_printer->printAction();
}

void TRVFrameCapture::print()
{
    m_printer->print();
}

bool TRVFrameCapture::saveSnapshotAs(
    const QString &snapshot, const QString &target, QString *error, bool *notAFile)
{
    // Cleared first, so that a failure to read or encode is not taken for a refused target.
    if (notAFile)
        *notAFile = false;
    QFile source(snapshot);
    if (!source.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("cannot read the snapshot %1").arg(snapshot));
    QByteArray data = source.readAll();
    // readAll() returns what it got before an error, so without this check a cut-off picture could
    // be saved.
    if (source.error() != QFileDevice::NoError)
        return failWith(
            error, QStringLiteral("cannot read the snapshot %1: %2").arg(snapshot, source.errorString()));

    const QByteArray format = formatForName(target);
    // A JPEG target gets the snapshot's bytes as they are, with no second lossy encoding; "a.png"
    // is decoded and encoded anew.
    if (!format.isEmpty() && format != "jpeg") {
        const QImage frame = QImage::fromData(data, "JPEG");
        if (frame.isNull())
            return failWith(error, QStringLiteral("the snapshot %1 is no JPEG image").arg(snapshot));
        // Encoding goes to memory, so a failure here leaves the target untouched.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        QImageWriter writer(&encoded, format);
        if (!writer.write(frame))
            return failWith(error, QStringLiteral("cannot encode %1: %2").arg(target, writer.errorString()));
        data = encoded.data();
    }
    // Written whole beside the target and renamed over it, or nothing changes; what is no regular
    // file is never replaced.
    TRVFileWriter writer;
    if (!writer.replaceFile(target, data)) {
        if (notAFile)
            *notAFile = writer.refusedTarget();
        return failWith(error, writer.errorString());
    }
    return true;
}

// then receives the chosen path, or an empty string when the user cancels. It runs before this
// method returns when m_askSavePath is set, and later, from the dialog, when it is not; callers
// must put everything that depends on the answer, cleanup included, into it.
void TRVFrameCapture::askSavePath(
    const QString &proposedName, const QString &folder, std::function<void(const QString &)> then)
{
    if (m_askSavePath) {
        then(m_askSavePath(proposedName, folder));
        return;
    }
    auto *panel = new QFileDialog(m_window, QStringLiteral("Save Settings"), folder);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setOption(QFileDialog::ReadOnly, false); // new folders allowed
    panel->setFilter(panel->filter() | QDir::Hidden);
    panel->selectFile(proposedName);
    // finished comes for accept and cancel alike, so then gets its turn either way. With this as
    // context, it is not called once this object is gone.
    connect(panel, &QDialog::finished, this, [panel, then = std::move(then)](int result) {
        const QStringList files = panel->selectedFiles();
        then(result == QDialog::Accepted && !files.isEmpty() ? files.constFirst() : QString());
    });
    panel->open();
}

void TRVFrameCapture::captureVideo()
{
    if (!m_player || !m_player->isPlaying() || !m_pendingSnapshot.isEmpty())
        return;
    // Stays empty when no snapshot could be started, so the next attempt is not blocked.
    m_pendingSnapshot = startCaptureSnapshot(*m_player);
}

// Null takes the second player away; captureBoth() then does the same as captureVideo().
void TRVFrameCapture::setSecondPlayer(TRVMediaPlayer *player)
{
    if (m_second)
        disconnect(m_second, nullptr, this, nullptr);
    m_second = player;
    if (m_second)
        connect(m_second, &TRVMediaPlayer::snapshotTaken, this, &TRVFrameCapture::secondSnapshotTaken);
}

bool TRVFrameCapture::joinSideBySide(
    const QString &left, const QString &right, const QString &target, QString *error)
{
    const QImage a(left), b(right);
    if (a.isNull() || b.isNull())
        return failWith(error, QStringLiteral("cannot read the snapshots %1 and %2").arg(left, right));
    // 1920x1080 beside 1280x720 gives 3200x1080, with black below the smaller picture.
    QImage joined(a.width() + b.width(), std::max(a.height(), b.height()), QImage::Format_RGB32);
    joined.fill(Qt::black);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&joined);
        painter.drawImage(0, 0, a);
        painter.drawImage(a.width(), 0, b);
    }
    // Both inputs are already in memory and the result is encoded there first, so target may be
    // one of the inputs, as it is in finishBoth().
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    if (!joined.save(&jpeg, "JPEG", 92))
        return failWith(error, QStringLiteral("cannot encode the joined picture"));
    TRVFileWriter writer;
    if (!writer.replaceFile(target, jpeg.data()))
        return failWith(error, writer.errorString());
    return true;
}

void TRVFrameCapture::captureBoth()
{
    // With no second picture on show there is nothing to join.
    if (!m_second || !m_second->hasMedia() || !m_second->frameBuffer()->currentFrame().isValid()) {
        captureVideo();
        return;
    }
    if (!m_player || !m_player->isPlaying() || !m_pendingSnapshot.isEmpty())
        return;
    // Reset before either snapshot starts, or reports from an earlier pair would count for this
    // one.
    m_firstDone = m_firstOk = m_secondDone = m_secondOk = false;
    m_pendingSnapshot = startCaptureSnapshot(*m_player);
    if (m_pendingSnapshot.isEmpty())
        return;
    m_pendingSecond = startCaptureSnapshot(*m_second); // none: the main picture alone
}

void TRVFrameCapture::secondSnapshotTaken(const QString &path, bool ok)
{
    if (m_pendingSecond.isEmpty() || path != m_pendingSecond)
        return;
    m_secondDone = true;
    m_secondOk = ok;
    finishBoth();
}

// Once both snapshots are in: joined into the main snapshot's file, or the main one alone.
void TRVFrameCapture::finishBoth()
{
    // The reports can come in either order; the later one gets past this point.
    if (!m_firstDone || !m_secondDone)
        return;
    // The members are emptied before the save dialog opens, so the local copies carry the paths
    // from here on.
    const QString main = m_pendingSnapshot, other = m_pendingSecond;
    m_pendingSnapshot.clear();
    m_pendingSecond.clear();
    // Without the main picture the capture fails, even if the second one succeeded.
    if (!m_firstOk) {
        TRVWarn() << "the player gave no snapshot of the shown frame";
        removeCaptureFile(main);
        removeCaptureFile(other);
        emit captureEnded();
        return;
    }
    if (m_secondOk) {
        // A rear picture that is the main one goes on the right; otherwise the main picture is on
        // the left. The result replaces the main snapshot's file in both cases.
        const bool rearIsMain = mediaDirection(m_player->mediaUrl()) == TRVMediaDirectionRear;
        QString error;
        // A failed join leaves the main file as it was, so it is still offered alone.
        if (!joinSideBySide(rearIsMain ? other : main, rearIsMain ? main : other, main, &error))
            TRVWarn() << "the pictures could not be joined:" << error;
    }
    removeCaptureFile(other);
    offerSnapshot(main);
}

void TRVFrameCapture::snapshotTaken(const QString &path, bool ok)
{
    // The path tells this capture's report from one for another snapshot of the same player.
    if (m_pendingSnapshot.isEmpty() || path != m_pendingSnapshot)
        return;
    // A second snapshot is awaited, so this result is only noted and finishBoth() decides what
    // follows.
    if (!m_pendingSecond.isEmpty()) {
        m_firstDone = true;
        m_firstOk = ok;
        finishBoth();
        return;
    }
    m_pendingSnapshot.clear();
    if (!ok) {
        TRVWarn() << "the player gave no snapshot of the shown frame";
        removeCaptureFile(path);
        emit captureEnded();
        return;
    }
    offerSnapshot(path);
}

void TRVFrameCapture::offerSnapshot(const QString &path)
{
    // Kept while the user chooses, so that the destructor can remove the file if the answer never
    // comes.
    m_offeredSnapshot = path;
    askSavePath(QStringLiteral("torva_capture.png"),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        [this, path](const QString &target) {
            if (!target.isEmpty() && saveCapture(path, target)) {
                // The saved copy is shown: the snapshot itself is removed at once.
                const QUrl url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
                if (m_openUrl)
                    m_openUrl(url);
                else
                    QDesktopServices::openUrl(url);
            }
            // Reached after a save, a failed save and a cancel alike, so the temporary file does
            // not outlive the question.
            removeCaptureFile(path);
            m_offeredSnapshot.clear();
            emit captureEnded();
        });
}

bool TRVFrameCapture::saveCapture(const QString &snapshot, const QString &target)
{
    QString error;
    bool notAFile = false;
    if (saveSnapshotAs(snapshot, target, &error, &notAFile))
        return true;
    TRVWarn() << "capture not saved:" << error;
    const QString shown = QDir::toNativeSeparators(target);
    // A target that is no regular file gets its own text with just the path; other failures also
    // show the reason.
    showAlert(m_window, QStringLiteral("Warning"),
        notAFile ? trText("msg.capture_not_file").arg(shown)
                 : trText("msg.capture_save_failed").arg(shown, error));
    return false;
}
