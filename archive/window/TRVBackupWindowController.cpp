/*
 * Runs one card backup at a time on a pool thread and shows it in a window. backUpCard settles the
 * library folder, marks the window busy and starts the worker. The worker touches no widget: it
 * queues its progress and then its outcome to the window's thread, where showProgress and finish
 * display them. The cancel flag is shared by both threads and held by shared_ptr, so it lives as
 * long as either needs it. A cancelled run also ends through finish, whose backupFinished lets a
 * pending close go through.
 */
#include "TRVBackupWindowController.h"

#include "ui_TRVBackupWindowController.h"

#include "LibrarySettings.h"
#include "SystemHelpers.h"
#include "TRVTexts.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QShortcut>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Enough lines for the alert to stay on the screen; the tool lists them all.
constexpr int kListedFailures = 12;

QString chooseWithDialog(QWidget *parent, const QString &suggested)
{
    return QFileDialog::getExistingDirectory(parent, trText("archive.choose_library"), suggested);
}

} // namespace

TRVBackupWindowController::TRVBackupWindowController(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::TRVBackupWindowController>())
    , m_chooser(chooseWithDialog)
{
    m_ui->setupUi(this);
    setWindowTitle(trText("archive.back_up_card"));
    m_ui->cancelButton->setText(trText("cancel"));
    m_ui->cancelButton->setEnabled(false);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &TRVBackupWindowController::cancel);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TRVBackupWindowController::cancel);
}

TRVBackupWindowController::~TRVBackupWindowController()
{
    // The flag comes first, or the wait would last for the rest of the card. Waiting keeps the
    // window alive while the worker may still post to it; calls still queued after that are
    // dropped by Qt along with their receiver.
    if (m_cancel)
        m_cancel->store(true);
    m_run.waitForFinished();
}

bool TRVBackupWindowController::backUpCard(const QString &cardRoot, bool rehash)
{
    if (m_running)
        return false;
    QString library = libraryFolderSetting();
    if (library.isEmpty()) {
        library = m_chooser ? m_chooser(this, suggestedLibraryFolder()) : QString();
        // Giving up the choice leaves the setting and the window as they were, so the next call
        // asks again.
        if (library.isEmpty())
            return false;
        setLibraryFolderSetting(library);
    }
    m_library = library;
    m_running = true;
    emit busyChanged(true);
    m_ui->cancelButton->setEnabled(true);
    m_ui->statusLabel->setText(trText("archive.backing_up").arg(0).arg(0));
    m_ui->progressBar->setValue(0);
    // A new flag for each run: one left true by an earlier cancel would stop this run at once.
    m_cancel = std::make_shared<std::atomic_bool>(false);

    const QPointer<TRVBackupWindowController> self(this);
    const std::shared_ptr<std::atomic_bool> cancel = m_cancel;
    const BackupRequest request { cardRoot, library, rehash };
    m_run = QtConcurrent::run([self, cancel, request] {
        QElapsedTimer shown;
        shown.start();
        // The file last reported. A new name is passed on at once, while the same name waits until
        // 100 ms have gone by, so one large file gives at most about ten updates a second.
        QString lastFile;
        const BackupOutcome outcome = backupCard(request, cancel.get(), [&](const BackupProgress &p) {
            // A few updates a second are enough to see it move, and leave the window responsive.
            if (p.current == lastFile && shown.elapsed() < 100)
                return;
            lastFile = p.current;
            shown.restart();
            QMetaObject::invokeMethod(
                self,
                [self, p] {
                    if (self)
                        self->showProgress(p);
                },
                Qt::QueuedConnection);
        });
        // Posted from the same thread to the same receiver as the progress, so Qt delivers it
        // after the last update.
        QMetaObject::invokeMethod(
            self,
            [self, outcome] {
                if (self)
                    self->finish(outcome);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TRVBackupWindowController::cancel()
{
    // This only asks the worker to stop. m_running stays true until finish, so no second backup
    // can start in between.
    if (m_cancel && m_running) {
        m_cancel->store(true);
        m_ui->cancelButton->setEnabled(false);
    }
}

void TRVBackupWindowController::showProgress(const BackupProgress &p)
{
    if (!m_running)
        return;
    m_ui->statusLabel->setText(trText("archive.backing_up").arg(p.filesDone).arg(p.filesTotal));
    // The bar counts in thousandths: 3 of 12 bytes give 3 * 1000 / 12 = 250. A total of zero gives
    // 0 instead of a division by zero.
    m_ui->progressBar->setValue(p.bytesTotal > 0 ? int(p.bytesDone * 1000 / p.bytesTotal) : 0);
    m_ui->currentLabel->setText(p.current);
    emit progressChanged(p.filesDone, p.filesTotal);
}

void TRVBackupWindowController::finish(const BackupOutcome &outcome)
{
    // The outcome and the running state are set before busyChanged goes out, so its slots already
    // see the ended run.
    m_outcome = outcome;
    m_running = false;
    m_ui->cancelButton->setEnabled(false);
    // A run that did not succeed leaves the bar where it stopped.
    m_ui->progressBar->setValue(outcome.ok() ? 1000 : m_ui->progressBar->value());
    m_ui->currentLabel->clear();
    emit busyChanged(false);
    const QString title = QStringLiteral("TORVA");
    switch (outcome.status) {
    case BackupOutcome::Status::Done:
        m_ui->statusLabel->setText(trText("archive.backup_done").arg(outcome.copied).arg(outcome.skipped));
        showSuccess(this, title, m_ui->statusLabel->text());
        break;
    case BackupOutcome::Status::Cancelled:
        m_ui->statusLabel->setText(trText("archive.backup_cancelled"));
        showAlert(this, title, m_ui->statusLabel->text());
        break;
    case BackupOutcome::Status::Incomplete: {
        // With 15 failures the alert lists 12 and an ellipsis, while the label still says 15; a
        // shorter list is taken whole.
        QStringList lines = outcome.notCopied.mid(0, kListedFailures);
        if (outcome.notCopied.size() > kListedFailures)
            lines << QStringLiteral("…");
        m_ui->statusLabel->setText(trText("archive.backup_incomplete").arg(outcome.notCopied.size()));
        showAlert(this, title, m_ui->statusLabel->text() + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        break;
    }
    case BackupOutcome::Status::Refused:
        m_ui->statusLabel->setText(trText("archive.backup_refused").arg(outcome.message));
        showAlert(this, title, m_ui->statusLabel->text());
        break;
    }
    emit backupFinished();
}

void TRVBackupWindowController::closeEvent(QCloseEvent *event)
{
    // Closing is a cancel: what was verified stays, and the window goes once the run has stopped.
    if (m_running) {
        cancel();
        event->ignore();
        // By the time this fires m_running is false, so the second close is accepted. The
        // connection then removes itself and does not close the window after a later backup.
        connect(this, &TRVBackupWindowController::backupFinished, this, &QWidget::close,
            Qt::SingleShotConnection);
        return;
    }
    QWidget::closeEvent(event);
}
