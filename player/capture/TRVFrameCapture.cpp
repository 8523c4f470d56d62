#include "TRVFrameCapture.h"

#include "CaptureFiles.h"
#include "SystemHelpers.h"
#include "TRVFramePrinter.h"
#include "TRVLog.h"
#include "TRVMediaPlayer.h"
#include "TRVTexts.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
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
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix == "jpg" || suffix == "jpeg")
        return QByteArrayLiteral("jpeg");
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

} // namespace

TRVFrameCapture::TRVFrameCapture(TRVMediaPlayer *player, TRVPrintService *printService, QWidget *window,
                                 QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_window(window)
    , m_printer(new TRVFramePrinter(player, printService, window, this))
    , m_captureAction(new QAction(trText("main.tooltip.capture"), this))
{
    m_captureAction->setShortcut(QKeySequence::Save);
    m_captureAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_captureAction, &QAction::triggered, this, &TRVFrameCapture::captureVideo);
    if (m_player)
        connect(m_player, &TRVMediaPlayer::snapshotTaken, this, &TRVFrameCapture::snapshotTaken);
}

TRVFrameCapture::~TRVFrameCapture() = default;

QAction *TRVFrameCapture::printAction() const
{
    return m_printer->printAction();
}

void TRVFrameCapture::print()
{
    m_printer->print();
}

bool TRVFrameCapture::saveSnapshotAs(const QString &snapshot, const QString &target, QString *error)
{
    QFile source(snapshot);
    if (!source.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("cannot read the snapshot %1").arg(snapshot));
    const QByteArray jpeg = source.readAll();

    const QByteArray format = formatForName(target);
    QSaveFile out(target); // replaces an existing file only once the new one is complete
    if (!out.open(QIODevice::WriteOnly))
        return failWith(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    if (format.isEmpty() || format == "jpeg") {
        out.write(jpeg);
    } else {
        const QImage frame = QImage::fromData(jpeg, "JPEG");
        if (frame.isNull())
            return failWith(error, QStringLiteral("the snapshot %1 is no JPEG image").arg(snapshot));
        QImageWriter writer(&out, format);
        if (!writer.write(frame))
            return failWith(error, QStringLiteral("cannot write %1: %2").arg(target, writer.errorString()));
    }
    if (!out.commit())
        return failWith(error, QStringLiteral("cannot write %1: %2").arg(target, out.errorString()));
    return true;
}

void TRVFrameCapture::askSavePath(const QString &proposedName, const QString &folder,
                                  std::function<void(const QString &)> then)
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
    m_pendingSnapshot = startCaptureSnapshot(*m_player);
}

void TRVFrameCapture::snapshotTaken(const QString &path, bool ok)
{
    if (m_pendingSnapshot.isEmpty() || path != m_pendingSnapshot)
        return;
    m_pendingSnapshot.clear();
    if (!ok) {
        TRVWarn() << "the player gave no snapshot of the shown frame";
        emit captureEnded();
        return;
    }
    askSavePath(QStringLiteral("torva_capture.png"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                [this, path](const QString &target) {
                    if (!target.isEmpty())
                        saveCapture(path, target);
                    emit captureEnded();
                });
}

void TRVFrameCapture::saveCapture(const QString &snapshot, const QString &target)
{
    QString error;
    if (!saveSnapshotAs(snapshot, target, &error)) {
        TRVWarn() << "capture not saved:" << error;
        showAlert(m_window, QStringLiteral("Warning"), trText("msg.file_open_fail"));
    }

    const QUrl url = QUrl::fromLocalFile(snapshot);
    if (m_openUrl)
        m_openUrl(url);
    else
        QDesktopServices::openUrl(url);
}
