/*
 * Turns one print request into a print job through a chain of callbacks. print() starts a
 * snapshot, snapshotTaken() opens the print panel once the file is written, and printPanelDidEnd()
 * checks the chosen destination and hands the file to the service. The snapshot's path moves from
 * m_pendingSnapshot (being written) to m_snapshotPath (ready for the panel), and is taken out when
 * the panel ends. The panel and the job options share one QPrinter, so the user's choices reach
 * the job through it.
 */
#include "TRVFramePrinter.h"

#include "CaptureFiles.h"
#include "TRVLog.h"
#include "TRVMediaPlayer.h"
#include "TRVTexts.h"

#include <QAction>
#include <QDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QWidget>

#include <utility>

namespace {

const QString jpegType = QStringLiteral("image/jpeg");

// The paper size as CUPS names it ("A4", "Letter"), or a custom size in millimetres.
QString mediaName(const QPageLayout &layout)
{
    const QPageSize size = layout.pageSize();
    // A custom size is written with one decimal: 100 by 150 mm gives "Custom.100.0x150.0mm".
    if (size.id() != QPageSize::Custom && !size.key().isEmpty())
        return size.key();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("Custom.%1x%2mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1);
}

} // namespace

TRVFramePrinter::TRVFramePrinter(
    TRVMediaPlayer *player, TRVPrintService *service, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_service(service)
    , m_window(window)
    , m_printAction(new QAction(trText("main.tooltip.print"), this))
{
    m_printAction->setShortcut(QKeySequence::Print);
    m_printAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_printAction, &QAction::triggered, this, &TRVFramePrinter::print);
    if (m_player)
        connect(m_player, &TRVMediaPlayer::snapshotTaken, this, &TRVFramePrinter::snapshotTaken);
}

TRVFramePrinter::~TRVFramePrinter()
{
    // Covers both a snapshot still being written and one whose panel has not ended.
    removeCaptureFile(m_pendingSnapshot);
    removeCaptureFile(m_snapshotPath);
}

QPrinter *TRVFramePrinter::loadPrintInfo()
{
    if (!m_printInfo)
        m_printInfo = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printInfo.get();
}

void TRVFramePrinter::print()
{
    // A paused frame prints as well; only an empty player has nothing to print.
    if (!m_player || !m_player->hasMedia())
        return;
    // While one snapshot is being written a further request is dropped, so the path
    // snapshotTaken() waits for is not replaced.
    if (!m_pendingSnapshot.isEmpty())
        return;
    // The snapshot is taken away from the GUI thread; the panel opens when it is written.
    removeCaptureFile(m_snapshotPath);
    m_snapshotPath.clear();
    // An empty path here leaves nothing pending, so the next print() may try again.
    m_pendingSnapshot = startCaptureSnapshot(*m_player);
}

void TRVFramePrinter::snapshotTaken(const QString &path, bool ok)
{
    // The player's signal reports every snapshot it takes, so those started elsewhere are told
    // apart by path.
    if (m_pendingSnapshot.isEmpty() || path != m_pendingSnapshot)
        return;
    // Cleared before the result is looked at, or a failed snapshot would block every later
    // print().
    m_pendingSnapshot.clear();
    if (!ok) {
        TRVWarn() << "the player gave no snapshot of the shown frame";
        removeCaptureFile(path);
        return;
    }
    // Set before the panel opens, because a replaced panel may call printPanelDidEnd() at once and
    // that takes the path from here.
    m_snapshotPath = path;
    showPrintPanel(loadPrintInfo());
}

void TRVFramePrinter::showPrintPanel(QPrinter *printInfo)
{
    if (m_printPanel) {
        m_printPanel(this, printInfo);
        return;
    }
    auto *panel = new QPrintDialog(printInfo, m_window);
    panel->setOption(QAbstractPrintDialog::PrintShowPageSize, true);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for a cancelled dialog too, so the snapshot is also removed then.
    connect(panel, &QDialog::finished, this,
        [this, panel](int result) { printPanelDidEnd(panel, result, nullptr); });
    panel->open();
}

TRVPrintService::Options TRVFramePrinter::printOptions() const
{
    // Reads m_printInfo unchecked; printPanelDidEnd() has tested it before calling.
    return { { QStringLiteral("fit-to-page"), QStringLiteral("true") },
        { QStringLiteral("copies"), QString::number(qMax(1, m_printInfo->copyCount())) },
        { QStringLiteral("media"), mediaName(m_printInfo->pageLayout()) } };
}

void TRVFramePrinter::printPanelDidEnd(QPrintDialog *panel, int returnCode, void *contextInfo)
{
    Q_UNUSED(panel);
    Q_UNUSED(contextInfo);
    // The snapshot has served once the panel has ended, whatever came of it (CUPS has read the
    // file by the time printFile returns).
    const QString snapshot = std::exchange(m_snapshotPath, QString());
    // Removes the file on every return below; `snapshot` is declared first so that it outlives the
    // guard.
    const auto removeSnapshot = qScopeGuard([&snapshot] { removeCaptureFile(snapshot); });
    if (returnCode != QDialog::Accepted || !m_printInfo || !m_service)
        return;

    const auto destination = m_service->destinationType(*m_printInfo);
    // An unknown destination ends the job just as a file or a preview does.
    if (!destination || *destination != TRVPrintService::DestinationType::Printer) {
        TRVWarn() << "Either got an error from PMSessionGetDestinationType or the print destination wasn't "
                     "kPMDestinationPrinter";
        return;
    }
    QString printer;
    if (const int error = m_service->currentPrinter(*m_printInfo, &printer)) {
        TRVWarn() << QStringLiteral("Got an error from PMSessionGetCurrentPrinter (%1)").arg(error);
        return;
    }
    const auto types = m_service->acceptedMimeTypes(printer);
    if (!types || types->isEmpty())
        return;
    if (!types->contains(jpegType)) {
        TRVWarn() << QStringLiteral("MIME type %1 isn't supported by the printer").arg(jpegType);
        return;
    }
    if (snapshot.isEmpty())
        return;
    QString errorText;
    const int error = m_service->printFile(
        printer, snapshot, jpegType, QLatin1String(captureFileName), printOptions(), nullptr, &errorText);
    if (error) {
        TRVWarn() << QStringLiteral("PMPrinterPrintWithFile returned error %1").arg(error);
        TRVWarn() << "printer" << printer << "said:" << errorText;
    }
}
