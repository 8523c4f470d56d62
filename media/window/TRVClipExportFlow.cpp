/*
 * Runs one clip export at a time, from the request to the final message. The public export calls
 * turn their input into a time range and pass it to start, which opens a folder dialog and returns
 * at once. The chosen folder is checked in chooseFolder, which then hands writeClip to a worker
 * thread and shows a progress sheet. The worker's end arrives in workFinished, and each accepted
 * request closes through end, which emits finished. m_busy is set from start to end and turns away
 * further requests meanwhile.
 */
#include "TRVClipExportFlow.h"

#include "ui_TRVClipProgressSheet.h"

#include "NativePath.h"
#include "SystemHelpers.h"
#include "TRVTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QtConcurrent>

namespace {

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The comparison is by text and counts the folder itself as inside. The added slash keeps
// "/media/card2" from passing as part of "/media/card", and a root such as "/" already has one. An
// unset folder contains nothing.
bool isInside(const QString &folder, const QString &path)
{
    if (folder.isEmpty())
        return false;
    const QString outer = cleanAbsolute(folder);
    const QString inner = cleanAbsolute(path);
    return inner == outer
        || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

// Also through links: the folder as the file system resolves it.
bool isInsideResolved(const QString &folder, const QString &path)
{
    // canonicalFilePath is empty for a path that doesn't exist, so the resolved comparison counts
    // only when both sides exist.
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    const QString resolvedPath = QFileInfo(path).canonicalFilePath();
    return isInside(folder, path)
        || (!resolvedFolder.isEmpty() && !resolvedPath.isEmpty() && isInside(resolvedFolder, resolvedPath));
}

QString title()
{
    return QApplication::applicationDisplayName();
}

} // namespace

TRVClipExportFlow::TRVClipExportFlow(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_length(movieHeaderLengths())
{
    connect(&m_watcher, &QFutureWatcher<ClipResult>::finished, this, &TRVClipExportFlow::workFinished);
}

TRVClipExportFlow::~TRVClipExportFlow()
{
    // Cancelling first keeps the wait short. The wait itself is needed because the worker's
    // progress callback uses this object, which must outlive the last call.
    if (m_progress)
        m_progress->cancel();
    m_watcher.waitForFinished();
}

void TRVClipExportFlow::setLibrary(const QString &folder, const QVector<TRVMediaPtr> &medias)
{
    m_folder = folder;
    m_medias = medias;
}

void TRVClipExportFlow::setCardRoot(const QString &mountPoint)
{
    m_cardRoot = mountPoint;
}

void TRVClipExportFlow::setLengthLookup(const TRVLengthLookup &length)
{
    m_length = length;
}

int TRVClipExportFlow::secondsBeforeImpact()
{
    // Stored values are clamped to 0..3600: 5000 becomes 3600, and -5 or text that is no number
    // becomes 0.
    return qBound(0, QSettings().value(QStringLiteral("clip/secondsBeforeImpact"), 20).toInt(), 3600);
}

int TRVClipExportFlow::secondsAfterImpact()
{
    return qBound(0, QSettings().value(QStringLiteral("clip/secondsAfterImpact"), 10).toInt(), 3600);
}

bool TRVClipExportFlow::exportRange(qint64 fromMs, qint64 toMs)
{
    // The two ends may come in either order, as when a range is marked backwards.
    return start(std::min(fromMs, toMs), std::max(fromMs, toMs), std::nullopt);
}

bool TRVClipExportFlow::exportRecording(const TRVMediaPtr &media)
{
    if (!media)
        return false;
    const std::optional<qint64> start = recordingStartMs(*media);
    const double seconds = m_length ? m_length(*media) : -1.0;
    // Written as a negated comparison so that NaN is refused along with zero and the -1 used when
    // there is no lookup.
    if (!start || !(seconds > 0))
        return false;
    // The local start hides the method, hence this->. Fractions of a millisecond are dropped: 2.5
    // seconds adds 2500.
    return this->start(*start, *start + qint64(seconds * 1000.0), media->mediaDivision());
}

bool TRVClipExportFlow::exportAroundImpact(qint64 impactMs)
{
    // With the default settings an impact at 100000 ms gives the range 80000 to 110000.
    return start(impactMs - qint64(secondsBeforeImpact()) * 1000,
        impactMs + qint64(secondsAfterImpact()) * 1000, std::nullopt);
}

QString TRVClipExportFlow::refusalFor(const QString &folder) const
{
    // The card is tested first, so a folder that lies in both the card and the library gets the
    // card message. An empty result means the folder is accepted.
    if (isInsideResolved(m_cardRoot, folder))
        return trText("clip.refuse_card");
    if (isInsideResolved(m_folder, folder))
        return trText("clip.refuse_inside");
    return {};
}

// True means only that the folder dialog is open; the outcome comes later through finished. A
// refused call returns false and emits nothing.
bool TRVClipExportFlow::start(qint64 fromMs, qint64 toMs, std::optional<int> division)
{
    if (m_busy || m_medias.isEmpty())
        return false;
    m_busy = true;
    m_fromMs = fromMs;
    m_toMs = toMs;
    m_division = division;
    auto *dialog = new QFileDialog(m_window, trText("clip.choose_folder"));
    dialog->setObjectName(QStringLiteral("clipFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, &TRVClipExportFlow::chooseFolder);
    // Ends the request when the user backs out of the dialog, but only while no export runs, since
    // end would clear m_busy under a working thread.
    connect(dialog, &QFileDialog::rejected, this, [this] {
        if (m_busy && !m_watcher.isRunning() && !m_sheet)
            end(false, {});
    });
    m_folderDialog = dialog;
    dialog->open();
    return true;
}

void TRVClipExportFlow::chooseFolder(const QString &folder)
{
    if (!m_busy || m_watcher.isRunning() || m_sheet)
        return;
    if (m_folderDialog) {
        // Closing a dialog also rejects it, so without the disconnect the handler from start would
        // end the request that is just about to run.
        m_folderDialog->disconnect(this);
        m_folderDialog->close();
    }
    const QString refusal = refusalFor(folder);
    if (!refusal.isEmpty()) {
        m_lastMessage = refusal;
        showAlertSheet(m_window, title(), refusal);
        end(false, refusal);
        return;
    }
    // The worker gets its own copy of the settings, so later setter calls don't alter a running
    // export. Library and folder are read here, not in start, so changes made while the dialog was
    // open still count.
    ClipRequest request;
    request.sourceFolder = m_folder;
    request.library = m_medias;
    request.length = m_length;
    request.fromMs = m_fromMs;
    request.toMs = m_toMs;
    request.division = m_division;
    request.outputFolder = folder;
    request.program = QApplication::applicationDisplayName();

    m_progress
        = std::make_shared<WorkProgress>([this, guard = QPointer<TRVClipExportFlow>(this)](double fraction) {
              // The callback may run on the worker thread, where widgets must not be touched, so
              // the update is queued to this object's thread. It can arrive after the sheet is
              // gone, hence the test of m_sheetUi. The bar counts in thousandths: 0.25 sets 250.
              QMetaObject::invokeMethod(
                  this,
                  [this, guard, fraction] {
                      if (!guard)
                          return;
                      if (m_sheetUi)
                          m_sheetUi->progressBar->setValue(int(fraction * 1000));
                      emit progressChanged(fraction);
                  },
                  Qt::QueuedConnection);
          });
    showProgressSheet(folder);
    // The job holds its own shared pointer, so the progress object lives until the worker has
    // finished with it, even after m_progress is reset.
    const std::shared_ptr<WorkProgress> progress = m_progress;
    m_watcher.setFuture(
        QtConcurrent::run([request, progress] { return writeClip(request, progress.get()); }));
}

void TRVClipExportFlow::showProgressSheet(const QString &folder)
{
    auto *sheet = new QDialog(m_window);
    sheet->setObjectName(QStringLiteral("clipProgressSheet"));
    m_sheetUi = std::make_unique<Ui::TRVClipProgressSheet>();
    m_sheetUi->setupUi(sheet);
    sheet->setWindowTitle(title());
    m_sheetUi->statusLabel->setText(trText("clip.exporting").arg(displayPath(folder)));
    m_sheetUi->cancelButton->setText(trText("clip.cancel"));
    m_sheetUi->cancelButton->setDefault(true);
    sheet->setWindowModality(Qt::WindowModal);
    // Escape or closing the sheet cancels the export; the sheet goes when the work has stopped.
    connect(sheet, &QDialog::rejected, this, &TRVClipExportFlow::cancel);
    connect(m_sheetUi->cancelButton, &QPushButton::clicked, this, &TRVClipExportFlow::cancel);
    m_sheet = sheet;
    sheet->open();
}

// Only asks the worker to stop. m_busy stays set and the result is still reported by workFinished,
// which may be a success if the work was already done.
void TRVClipExportFlow::cancel()
{
    if (m_progress)
        m_progress->cancel();
    if (m_sheetUi) {
        m_sheetUi->cancelButton->setEnabled(false);
        m_sheetUi->statusLabel->setText(trText("clip.cancelling"));
    }
}

void TRVClipExportFlow::workFinished()
{
    const ClipResult result = m_watcher.result();
    m_progress.reset();
    if (m_sheet) {
        // Closing the sheet emits rejected, which would call cancel and relabel a finished export,
        // so the connection is cut first.
        m_sheet->disconnect(this);
        m_sheet->close();
        m_sheet->deleteLater();
    }
    // Frees only the struct of widget pointers; the widgets belong to the sheet and go with it.
    m_sheetUi.reset();
    if (result.ok()) {
        QStringList lines { trText("clip.done")
                                .arg(displayPath(QFileInfo(result.manifestPath).absolutePath()))
                                .arg(result.files.size()) };
        const QString lead = clipLeadText(result.leadSeconds);
        if (!lead.isEmpty())
            lines << trText("clip.lead").arg(result.leadSeconds, 0, 'f', 1);
        lines += result.notes;
        const QString text = lines.join(QLatin1Char('\n'));
        showSuccessSheet(m_window, title(), text);
        end(true, text);
    } else if (result.status == ClipResult::Status::Cancelled) {
        const QString text = trText("clip.cancelled");
        showAlertSheet(m_window, title(), text);
        end(false, text);
    } else {
        const QString text = trText("clip.failed").arg(result.message);
        showAlertSheet(m_window, title(), text);
        end(false, text);
    }
}

void TRVClipExportFlow::end(bool exported, const QString &message)
{
    // Cleared before the signal, so a slot connected to finished can start the next export
    // straight away.
    m_busy = false;
    m_lastMessage = message;
    emit finished(exported, message);
}
