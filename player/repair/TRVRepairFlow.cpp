/*
 * Leads one damaged recording through a chain of window-modal dialogs: the question, the folder
 * choice, the progress and the result. Each is opened without blocking, and the flow goes on from
 * its finished signal. The repair runs on a pool thread and shares two atomics with the main
 * thread, one to cancel it and one for its progress. m_damagedPath doubles as the busy mark:
 * offerRepair sets it and end clears it, so outcome signals that carry it go out before end runs.
 */
#include "TRVRepairFlow.h"

#include "TRVTexts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressPollMs = 100;

} // namespace

TRVRepairFlow::TRVRepairFlow(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_suggestedFolder(defaultFolder())
{
    connect(&m_watcher, &QFutureWatcher<RepairOutcome>::finished, this, &TRVRepairFlow::repairEnded);
}

TRVRepairFlow::~TRVRepairFlow()
{
    // Null until a repair has started and again after end.
    if (m_cancel)
        m_cancel->store(true);
    // Disconnecting comes first so that repairEnded can't run on an object being destroyed; the
    // wait then lasts until the worker has returned.
    m_watcher.disconnect(this);
    m_watcher.waitForFinished();
}

QString TRVRepairFlow::defaultFolder()
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    return QDir(videos.isEmpty() ? QDir::homePath() : videos).filePath(QStringLiteral("Repaired"));
}

QString TRVRepairFlow::outputPathIn(const QString &folder, const QString &damagedPath)
{
    const QDir dir(folder);
    const QString name = repairedFileName(damagedPath);
    QString path = dir.filePath(name);
    // Splits the bare name so that the number goes before the extension: "x_repaired.avi" becomes
    // "x_repaired (2).avi". A name without an extension gets no trailing dot.
    const QFileInfo info(name);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // exists() follows links and is false for a dangling one, so links are tested separately;
    // writing there would go through to the link's target.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix);
    return path;
}

void TRVRepairFlow::offerRepair(const QString &damagedPath)
{
    // A second offer would replace m_damagedPath while the open dialogs still depend on it.
    if (isBusy() || damagedPath.isEmpty())
        return;
    m_damagedPath = damagedPath;
    auto *box = new QMessageBox(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
        trText("repair.ask"), QMessageBox::NoButton, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setInformativeText(QFileInfo(damagedPath).fileName());
    QPushButton *repair = box->addButton(trText("repair.repair"), QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(repair);
    connect(box, &QMessageBox::finished, this, [this, box, repair] {
        // Compares the button, so Cancel, Escape and closing the box all end up in the other
        // branch.
        if (box->clickedButton() == repair) {
            askForFolder();
        } else {
            emit cancelled(m_damagedPath);
            end();
        }
    });
    m_box = box;
    box->open();
}

void TRVRepairFlow::askForFolder()
{
    // The suggestion is a folder of the user's own, never the card's.
    QDir().mkpath(m_suggestedFolder);
    auto *dialog = new QFileDialog(m_window, trText("repair.folder"), m_suggestedFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // An accepted dialog with no selection counts as cancelled.
        if (result == QDialog::Accepted && !chosen.isEmpty()) {
            startRepair(chosen.first());
        } else {
            emit cancelled(m_damagedPath);
            end();
        }
    });
    m_folderDialog = dialog;
    dialog->open();
}

void TRVRepairFlow::startRepair(const QString &folder)
{
    m_outputPath = outputPathIn(folder, m_damagedPath);
    // Fresh atomics for each run, so a stale dialog or worker can't affect this one. The lambdas
    // hold shares of their own, which keeps them alive after end drops m_cancel.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_permille = std::make_shared<std::atomic<int>>(0);
    auto *progress = new QProgressDialog(m_window); // with its own "Cancel" button
    progress->setLabelText(trText("repair.progress").arg(QFileInfo(m_damagedPath).fileName()));
    progress->setRange(0, kProgressSteps);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(QGuiApplication::applicationDisplayName());
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    // Without these two the dialog would reset and hide itself on reaching kProgressSteps, before
    // repairEnded has the result.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    const std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    connect(progress, &QProgressDialog::canceled, this, [cancel] { cancel->store(true); });
    // The work reports into an atomic; the dialog reads it on the main thread.
    auto *poll = new QTimer(progress);
    const std::shared_ptr<std::atomic<int>> permille = m_permille;
    connect(poll, &QTimer::timeout, progress, [progress, permille] { progress->setValue(permille->load()); });
    poll->start(kProgressPollMs);
    m_progress = progress;
    progress->show();

    const RepairRequest request { m_damagedPath, m_outputPath, QString() };
    // Captures copies only, so the worker touches no member of this object. A fraction of 0.4567
    // is stored as 456, and the callback returns false once cancelling is asked for.
    m_watcher.setFuture(QtConcurrent::run([request, cancel, permille] {
        return repairRecording(request, [cancel, permille](double fraction) {
            permille->store(int(fraction * kProgressSteps));
            return !cancel->load();
        });
    }));
}

void TRVRepairFlow::repairEnded()
{
    const RepairOutcome result = m_watcher.result();
    // Closing a QProgressDialog emits canceled, which sets the cancel flag once more; the worker
    // is done and its result is already read, so this changes nothing.
    if (m_progress)
        m_progress->close();
    if (result.repaired()) {
        emit repaired(m_damagedPath, m_outputPath);
        showResult(true,
            trText("repair.done")
                .arg(result.framesRecovered)
                .arg(result.framesFound)
                .arg(result.seconds, 0, 'f', 1));
    } else if (result.status == RepairOutcome::Status::Cancelled) {
        // The user asked for this, so the flow ends at once without a result box.
        emit cancelled(m_damagedPath);
        end();
    } else {
        emit failed(m_damagedPath, result.reason);
        showResult(false, trText("repair.failed").arg(result.reason));
    }
}

void TRVRepairFlow::showResult(bool success, const QString &text)
{
    auto *box = new QMessageBox(success ? QMessageBox::Information : QMessageBox::Warning,
        QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The flow stays busy until the user dismisses the result, so no new offer opens over it.
    connect(box, &QMessageBox::finished, this, &TRVRepairFlow::end);
    m_box = box;
    box->open();
}

void TRVRepairFlow::end()
{
    // The copy outlives the clearing, and finished goes out last, so a receiver finds isBusy()
    // false and can offer the next recording straight away.
    const QString path = m_damagedPath;
    m_damagedPath.clear();
    m_cancel.reset();
    emit finished(path);
}
