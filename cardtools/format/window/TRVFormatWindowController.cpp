/*
 * Drives the format window: it lists the USB volumes, asks before erasing, runs the format and
 * reports how it ended. The search and the format run on worker threads, which reach the widgets
 * and members only by posting to the main thread, where a guarded pointer drops the step once the
 * window is gone. A format passes from the checks through a question to the worker, then through a
 * fresh search of the volumes to the settings being put back. The formatting flag and the run's
 * lock span that whole path, so every ending has to clear them through setFormatting(false).
 */
#include "TRVFormatWindowController.h"

#include "ui_TRVFormatWindowController.h"

#include "ClusterSize.h"
#include "ControlHelpers.h"
#include "SystemHelpers.h"
#include "TRVTexts.h"
#include "VolumeQueries.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int kProgressStepMs = 300;
// This works as a time limit for the bar rather than a measured progress: after about 1000 seconds
// of steps the bar is hidden, whether or not the work has ended.
constexpr double kExpectedDurationSeconds = 1000.0;
const QString kDiskSearching = QStringLiteral("Disk searching...");

// Runs fn on the main thread while the calling worker waits; fn is skipped once the window is gone.
// The application object is the context because it outlives every window.
void onMainThreadAndWait(const QPointer<TRVFormatWindowController> &window,
    const std::function<void(TRVFormatWindowController *)> &fn)
{
    // The blocking connection deadlocks if the caller is already on the main thread, so only
    // workers may call this. Because the caller waits, fn may capture the worker's locals by
    // reference.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, fn] {
            // Tested here on the main thread, where the widget is destroyed, so the window cannot
            // vanish between the test and the call.
            if (window)
                fn(window.data());
        },
        Qt::BlockingQueuedConnection);
}

// Queues fn for a later turn of the main event loop and returns at once, from whichever thread.
// The caller may have returned by the time fn runs, so fn must capture by value.
void onMainThreadLater(const QPointer<TRVFormatWindowController> &window,
    const std::function<void(TRVFormatWindowController *)> &fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window, fn] {
            if (window)
                fn(window.data());
        },
        Qt::QueuedConnection);
}

} // namespace

// The formatter is shared rather than owned outright, since a format worker keeps its own
// reference and may outlast the window. The volume service is held by reference and must outlive
// both.
TRVFormatWindowController::TRVFormatWindowController(TRVDefaultSettingsWriter writeDefaults,
    const VolumeService &volumes, std::shared_ptr<const TRVDiskTools> tools, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::TRVFormatWindowController>())
    , m_volumes(volumes)
    , m_formatter(std::make_shared<TRVCardFormatter>(volumes, std::move(writeDefaults), std::move(tools)))
{
    m_ui->setupUi(this);
    // The activated signal comes only from a choice by the user, so code that sets the index has
    // to refresh the fields itself.
    connect(m_ui->usbDiskCombo, &QComboBox::activated, this, [this] { changeDisk(); });
    connect(m_ui->formatButton, &QPushButton::clicked, this, [this] { onFormat(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { cancel(); });
    windowDidLoad();
}

TRVFormatWindowController::~TRVFormatWindowController() = default;

void TRVFormatWindowController::windowDidLoad()
{
    centerOnScreen(this);
    m_ui->allocationUnitLabel->setText(trText("setting.format.allocation_unit_size"));
    m_ui->fileSystemLabel->setText(trText("setting.format.filesystem"));
    m_ui->formatButton->setText(trText("setting.format.format"));
    m_ui->cancelButton->setText(trText("cancel"));
    m_ui->fileSystemField->setText(QStringLiteral("FAT32"));
    m_ui->pathField->setText(QStringLiteral("-"));
    // Must be set before the search starts: loadUSBVolumes reads this flag to decide whether it
    // shows the bar, and so whether it hides it again.
    m_stopProgressBar = true;
    m_ui->progressBar->hide();
    m_ui->progressMessageField->hide();
    m_ui->formatButton->setEnabled(false); // until the search has found a card
    loadUSBVolumes();
}

// Refreshes the volume list in three hops: the main thread sets up the progress display, a worker
// queries the volumes, and the main thread takes the result. Even the first hop is queued, so the
// call returns before anything changes. The completion runs last, on the main thread, and is
// skipped if the window is gone.
void TRVFormatWindowController::loadUSBVolumes(const std::function<void()> &completion)
{
    const QPointer<TRVFormatWindowController> self(this);
    onMainThreadLater(self, [completion](TRVFormatWindowController *window) {
        // When a format run already shows the bar, the search only changes its text and leaves
        // hiding it to that run's ending.
        const bool startedDisplay = window->m_stopProgressBar;
        if (startedDisplay)
            window->showProgressBar(kDiskSearching);
        else
            window->setProgressMessage(kDiskSearching);
        const QPointer<TRVFormatWindowController> guard(window);
        // The worker uses the service by reference and does not keep it alive, so the service must
        // outlive a search even when the window closes first.
        const VolumeService &volumes = window->m_volumes;
        (void)QtConcurrent::run([guard, &volumes, startedDisplay, completion] {
            const QList<ZNUSBDiskEntity> entities = usbDiskEntities(volumes);
            QStringList lines;
            for (const ZNUSBDiskEntity &entity : entities)
                lines.append(entity.displayString());
            onMainThreadAndWait(guard, [&](TRVFormatWindowController *w) {
                // The list and the lines change together, so line i always stands for entry i.
                w->m_usbDiskArray = entities;
                setComboItems(w->m_ui->usbDiskCombo, lines);
                // Each reload falls back to the first entry; a caller that wants another card
                // selected does so in its completion.
                if (w->m_ui->usbDiskCombo->count() > 0)
                    w->m_ui->usbDiskCombo->setCurrentIndex(0);
                w->updateSelectedDiskInfo(); // with no line left, the fields say so
                w->updateFormatButton();
                if (startedDisplay)
                    w->hideProgressBar();
                emit w->volumesReloaded();
                if (completion)
                    completion();
            });
        });
    });
}

// Returns a copy of the entry, so a later reload of the list cannot change the volume a caller is
// working on. None when the index is -1 or past the list.
std::optional<ZNUSBDiskEntity> TRVFormatWindowController::selectedUSBDisk() const
{
    const int index = m_ui->usbDiskCombo->currentIndex();
    if (index >= 0 && index < m_usbDiskArray.size())
        return m_usbDiskArray.at(index);
    return std::nullopt;
}

// Selects the entry with exactly this device file and returns it. With no match the old selection
// stays, so the caller must not take the selected disk for the one it asked for.
std::optional<ZNUSBDiskEntity> TRVFormatWindowController::selectUSBByDevFile(const QString &deviceFile)
{
    for (int i = 0; i < m_usbDiskArray.size(); ++i) {
        if (m_usbDiskArray.at(i).deviceFilePath() == deviceFile) {
            const QSignalBlocker blocker(m_ui->usbDiskCombo);
            m_ui->usbDiskCombo->setCurrentIndex(i);
            updateSelectedDiskInfo();
            return m_usbDiskArray.at(i);
        }
    }
    return std::nullopt;
}

void TRVFormatWindowController::updateSelectedDiskInfo()
{
    const std::optional<ZNUSBDiskEntity> disk = selectedUSBDisk();
    if (!disk) {
        m_ui->allocationUnitField->setText(QStringLiteral("128KB"));
        m_ui->pathField->setText(QStringLiteral("-"));
        return;
    }
    m_ui->pathField->setText(
        QStringLiteral("%1   %2").arg(disk->deviceFilePath(), disk->mountedURL().toLocalFile()));
    // The true allocation unit: that many sectors of the device's own sector size.
    const std::uint64_t unit = allocationUnitBytes(clusterSizeByVolumeSizeInKB(disk->volumeSize()),
        m_formatter->tools().sectorSize(disk->deviceFilePath()));
    // Whole-number division: a unit of 32768 bytes shows as "32 KB".
    m_ui->allocationUnitField->setText(QStringLiteral("%1 KB").arg(unit / 1024));
}

void TRVFormatWindowController::changeDisk()
{
    updateSelectedDiskInfo();
}

// Checks the selected disk from the cheapest test to the last, each with its own message, and
// erases nothing itself. The copy taken here travels through the question into the run, so
// changing the selection later cannot redirect the format.
void TRVFormatWindowController::onFormat()
{
    if (m_formatting)
        return;
    const std::optional<ZNUSBDiskEntity> disk = selectedUSBDisk();
    if (!disk) {
        showAlert(this, QStringLiteral("TORVA"),
            m_usbDiskArray.isEmpty() ? QStringLiteral("There is no USB drive.")
                                     : QStringLiteral("Please select USB drive."));
        return;
    }
    if (!disk->writable()) {
        showAlert(this, trText("msg.cannot_format"),
            QStringLiteral("%1\n%2").arg(disk->displayString(), trText("msg.write_protected_disk")));
        return;
    }
    const QString tooSmall = m_formatter->sizeRefusal(*disk);
    if (!tooSmall.isEmpty()) {
        showAlert(
            this, trText("msg.cannot_format"), QStringLiteral("%1\n%2").arg(disk->displayString(), tooSmall));
        return;
    }
    confirmFormat(*disk);
}

namespace {
// One guard serves all windows of the process. As a function-local static it is built on first
// use, whatever the order in which other static objects start.
TRVFormatGuard &formatGuard()
{
    static TRVFormatGuard guard;
    return guard;
}
} // namespace

void TRVFormatWindowController::setFormatGuard(const TRVFormatGuard &guard)
{
    formatGuard() = guard;
}

void TRVFormatWindowController::confirmFormat(const ZNUSBDiskEntity &volume)
{
    // Copied, so the question's handlers keep the callbacks they were asked with even if
    // setFormatGuard replaces the guard while the question is open.
    const TRVFormatGuard guard = formatGuard();
    // Without a counting function the number is -1, and like 0 it leads to the plain question
    // below. Only a positive count, say 3, adds the line about recordings not backed up and the
    // button to back up first.
    const int notBackedUp = guard.recordingsNotBackedUp ? guard.recordingsNotBackedUp(volume) : -1;
    if (notBackedUp > 0) {
        QMessageBox *box = showConfirmSheet(this, QStringLiteral("TORVA"),
            trText("msg.format_confirm").arg(volume.displayString()) + QStringLiteral("\n\n")
                + trText("msg.format_not_backed_up").arg(notBackedUp),
            trText("setting.format.format"), trText("cancel"), [this, volume] { doFormat(volume); });
        box->setObjectName(QStringLiteral("formatConfirmation"));
        QPushButton *backUp = box->addButton(trText("archive.back_up_first"), QMessageBox::AcceptRole);
        backUp->setObjectName(QStringLiteral("backUpFirst"));
        // The button is compared by pointer, so the other answers never start the backup from
        // here. The window is the connection's context, so nothing is called after it is
        // destroyed.
        connect(box, &QMessageBox::finished, this, [box, backUp, guard, volume] {
            if (box->clickedButton() == backUp && guard.backUpFirst)
                guard.backUpFirst(volume);
        });
        return;
    }
    // The password prompt may never come (as root), so this is the one warning before the erase.
    showConfirmSheet(this, QStringLiteral("TORVA"), trText("msg.format_confirm").arg(volume.displayString()),
        trText("setting.format.format"), trText("cancel"), [this, volume] { doFormat(volume); })
        ->setObjectName(QStringLiteral("formatConfirmation"));
}

// Reached when a run ended as Unreadable. Agreeing starts a whole new run on the same volume, this
// time allowed to replace the settings with defaults; declining leaves the window idle, as the
// first run was already closed off.
void TRVFormatWindowController::askToReplaceSettings(const ZNUSBDiskEntity &volume)
{
    showConfirmSheet(this, QStringLiteral("TORVA"),
        QStringLiteral("%1\n%2").arg(volume.displayString(), trText("msg.settings_unreadable")),
        trText("setting.format.format"), trText("cancel"), [this, volume] { doFormat(volume, true); })
        ->setObjectName(QStringLiteral("settingsUnreadableQuestion"));
}

// Runs the formatter on a worker and returns at once. No lock is passed, so formatVolume takes the
// device's lock itself, and its outcome decides which of three endings follows: ask about the
// settings, put them back, or show an alert.
void TRVFormatWindowController::doFormat(const ZNUSBDiskEntity &volume, bool replaceUnreadableSettings)
{
    // Set before the worker starts, so that a second click or an attempt to close the window is
    // already turned away.
    setFormatting(true);
    showProgressBar(QStringLiteral("Formatting..."));
    const QPointer<TRVFormatWindowController> self(this);
    const std::shared_ptr<TRVCardFormatter> formatter = m_formatter;
    (void)QtConcurrent::run([self, formatter, volume, replaceUnreadableSettings] {
        const TRVFormatRun run = formatter->formatVolume(
            volume,
            [self](const QString &line) {
                // Waits for each line to be shown, so the messages appear in order and the
                // formatter does not move on before its step is visible.
                onMainThreadAndWait(
                    self, [line](TRVFormatWindowController *w) { w->setProgressMessage(line); });
            },
            replaceUnreadableSettings);
        const QString device = volume.deviceFilePath();
        onMainThreadLater(self, [run, device, volume](TRVFormatWindowController *w) {
            if (run.outcome == TRVFormatRun::Outcome::Unreadable) {
                // Nothing was touched: the user decides whether the defaults may take their place.
                w->hideProgressBar();
                // The run must be closed before the question is asked, because agreeing calls
                // doFormat, which opens a new one.
                w->setFormatting(false);
                w->askToReplaceSettings(volume);
                return;
            }
            // Keeps the device held through the reload and the return of the settings, until
            // setFormatting(false) lets go.
            w->m_runLock = run.lock;
            // The list is read again whatever the outcome, since unmounting and mounting may have
            // changed the volumes; the steps after it need the fresh entry. The raw pointer is
            // sound in the completion, which runs only while the window exists.
            w->loadUSBVolumes([w, run, device, volume] {
                w->selectUSBByDevFile(device);
                if (run.outcome == TRVFormatRun::Outcome::Formatted) {
                    w->formatDidFinished(device, run.keptSettings);
                    return;
                }
                const QString text = formatFailureText(volume, run);
                const QPointer<TRVFormatWindowController> guard(w);
                // Queued so that this completion returns first and frees the search worker, which
                // is still waiting for it, before the alert appears.
                onMainThreadLater(guard, [text](TRVFormatWindowController *window) {
                    window->hideProgressBar();
                    window->finishWithAlert(trText("msg.cannot_format"), text);
                });
            });
        });
    });
}

// Ends a successful format by putting the settings on the card, and is queued for the same reason
// as the failure alert. An empty configFilePath means the card had no settings file;
// restoreSettings then writes the default record.
void TRVFormatWindowController::formatDidFinished(const QString &deviceFile, const QString &configFilePath)
{
    const QPointer<TRVFormatWindowController> self(this);
    onMainThreadLater(self, [deviceFile, configFilePath](TRVFormatWindowController *w) {
        std::optional<ZNUSBDiskEntity> target;
        // Looked up again by device file instead of using the selection: if the card did not come
        // back, the reload has left the first entry selected, which may be another card.
        for (const ZNUSBDiskEntity &entity : std::as_const(w->m_usbDiskArray)) {
            if (entity.deviceFilePath() == deviceFile) {
                target = entity;
                break;
            }
        }
        w->hideProgressBar();
        if (!target) {
            // Never write the settings to another volume; the kept file waits for the card.
            const QString text = configFilePath.isEmpty()
                ? trText("msg.card_not_back")
                : trText("msg.card_not_back_kept").arg(configFilePath);
            w->finishWithAlert(QStringLiteral("TORVA"), text);
            return;
        }
        // Runs on the main thread while the run still counts as formatting, so the lock is held
        // and the window cannot close until the settings are written.
        const QString error = w->m_formatter->restoreSettings(*target, configFilePath);
        if (!error.isEmpty()) {
            // The kept copy stays, and the user learns where it is.
            const QString kept = configFilePath.isEmpty()
                ? QString()
                : QStringLiteral("\n") + trText("msg.settings_kept_at").arg(configFilePath);
            w->finishWithAlert(QStringLiteral("config.bin copy fail"), error + kept);
            return;
        }
        // Must come before the sheet: its handler closes the window, and closeEvent refuses that
        // while a run is marked as going on.
        w->setFormatting(false);
        const QPointer<TRVFormatWindowController> guard(w);
        showSuccessSheet(
            w, trText("msg.format_complete"), target->displayString(), [guard](QMessageBox *, int) {
                if (guard)
                    guard->cancel();
            });
    });
}

void TRVFormatWindowController::finishWithAlert(const QString &title, const QString &text)
{
    // Clears the run first, so the lock is dropped and the controls work again by the time the
    // alert is shown.
    setFormatting(false);
    showAlert(this, title, text);
}

void TRVFormatWindowController::cancel()
{
    // Goes through closeEvent, so the Escape key, which stays active during a run, is refused
    // there as well.
    close();
}

void TRVFormatWindowController::closeEvent(QCloseEvent *event)
{
    // Leaving in the middle of a run would hide how it ends.
    if (m_formatting)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// The single switch for the busy state. Clearing it also drops the window's hold on the device,
// even if the flag was already false, while busyChanged is sent only on a real change and after
// the controls are up to date.
void TRVFormatWindowController::setFormatting(bool formatting)
{
    const bool changed = m_formatting != formatting;
    m_formatting = formatting;
    if (!formatting)
        m_runLock.reset();
    m_ui->usbDiskCombo->setEnabled(!formatting);
    m_ui->cancelButton->setEnabled(!formatting);
    updateFormatButton();
    if (changed)
        emit busyChanged(formatting);
}

void TRVFormatWindowController::updateFormatButton()
{
    // Without a card there is nothing to format; the combo box says so.
    const bool noCard = m_usbDiskArray.isEmpty();
    m_ui->usbDiskCombo->setPlaceholderText(
        noCard ? QStringLiteral("There is no USB drive.") : QStringLiteral("Please select USB drive."));
    // A card in the list is enough to enable the button, even with none selected; onFormat then
    // asks the user to pick one.
    m_ui->formatButton->setEnabled(!m_formatting && !noCard);
}

void TRVFormatWindowController::setProgressMessage(const QString &text)
{
    m_ui->progressMessageField->setText(text);
    emit progressMessageChanged(text);
}

// Starts or restarts the display. Each start takes a new chain number, so a timer left from an
// earlier start finds a different number and does nothing, and two chains never advance the same
// counter.
void TRVFormatWindowController::showProgressBar(const QString &text)
{
    m_ui->progressBar->show();
    m_ui->progressMessageField->show();
    m_stopProgressBar = false;
    m_progress = 0;
    setProgressMessage(text);
    m_ui->progressBar->setRange(0, 0); // indeterminate: the bar animates by itself
    m_ui->progressBar->setValue(m_ui->progressBar->minimum());
    const int chain = ++m_progressChain; // an older chain still pending ends at its next step
    QTimer::singleShot(kProgressStepMs, this, [this, chain] {
        if (chain == m_progressChain)
            updateProgressBar(kExpectedDurationSeconds);
    });
}

void TRVFormatWindowController::updateProgressBar(double duration)
{
    // Adds the share of one step: 1000 s at 0.3 s a step is about 3333 steps, so each adds 0.03
    // and the limit of 100 comes after some 1000 seconds. The counter is never shown, as the bar
    // is indeterminate.
    m_progress += 100.0 / (duration / (kProgressStepMs / 1000.0));
    // Ends the chain at the limit or after hideProgressBar. At the limit the flag becomes true
    // with the work perhaps still going, so a search that starts afterwards shows and hides the
    // bar by itself.
    if (m_progress >= 100.0 || m_stopProgressBar) {
        m_ui->progressBar->setValue(m_ui->progressBar->minimum());
        m_ui->progressBar->hide();
        m_ui->progressMessageField->hide();
        m_stopProgressBar = true;
        return;
    }
    m_ui->progressBar->show();
    m_ui->progressMessageField->show();
    const int chain = m_progressChain;
    QTimer::singleShot(kProgressStepMs, this, [this, duration, chain] {
        if (chain == m_progressChain)
            updateProgressBar(duration);
    });
}

void TRVFormatWindowController::hideProgressBar()
{
    m_ui->progressBar->hide();
    m_ui->progressMessageField->hide();
    // The pending timer is not cancelled; it sees this flag at its next step, at most 300 ms
    // later, and schedules no more.
    m_stopProgressBar = true;
}
