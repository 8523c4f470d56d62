/*
 * Runs the settings window around one in-memory record, which starts as defaults and is replaced
 * when a background read of the card's or the user's file succeeds. One tab at a time works on
 * that record through a pointer; leaving a tab or saving first validates its input and then stores
 * its controls. Saving adjusts the record, picks a target path and writes through a file writer,
 * closing the window after the success message. While a read is under way, the tab chooser, Save
 * and reset are held back, so the incoming record cannot overwrite edits.
 */
#include "TRVSettingController.h"

#include "ControlHelpers.h"
#include "NativePath.h"
#include "SettingFile.h"
#include "SettingTabs.h"
#include "SystemHelpers.h"
#include "TRVFileWriter.h"
#include "TRVLoadingSheet.h"
#include "TRVLog.h"
#include "TRVSettingControllerDelegate.h"
#include "TRVTexts.h"
#include "TimeZones.h"
#include "VolumeQueries.h"
#include "ui_TRVSettingController.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

const QString TRVSettingController::kSettingFileName = QStringLiteral("config.bin");
const QString TRVSettingController::kFlashDataFileName = QStringLiteral("DrvInfo/torva_000.drv");
const QString TRVSettingController::kCardVolumeName = QStringLiteral("TORVA");

namespace {

// Holds the one factory shared by all windows; the static is built on first use and is empty,
// hence false, until a factory is set.
TRVSettingController::DriveInfoFactory &driveInfoFactory()
{
    static TRVSettingController::DriveInfoFactory factory;
    return factory;
}

// The name may hold a folder part, as the flash data name does; it is joined to the mount point as
// it stands.
QString fileOnVolume(const ZNUSBDiskEntity &volume, const QString &name)
{
    return QDir(volume.mountedURL().toLocalFile()).filePath(name);
}

// The card's settings file: path and volume are set only for a card whose "config.bin" has the size
// of a record; a card with another name is renamed "TORVA" on the way. With no removable volume at
// all both keep their values.
void findCardSettingFile(QString &path, std::optional<ZNUSBDiskEntity> &disk)
{
    if (usbVolumeURLs().isEmpty()) {
        TRVLog() << "no removable devices";
        return;
    }
    // Both results are cleared before the search, so a card that was swapped for one without a
    // settings file leaves no stale path behind.
    path.clear();
    disk.reset();
    std::optional<ZNUSBDiskEntity> card = findCardVolume();
    if (!card
        || !TRVSettingController::isSettingFile(fileOnVolume(*card, TRVSettingController::kSettingFileName)))
        return;
    // A failed rename is only logged and the card is still used under its old name. After a
    // successful one the volume is looked up again, so that path and disk describe it as it is
    // now.
    if (card->volumeName() != TRVSettingController::kCardVolumeName) {
        QString error;
        if (!volumeService().setVolumeLabel(card->key(), TRVSettingController::kCardVolumeName, &error)) {
            TRVLog() << QStringLiteral("error=%1").arg(error);
        } else if (std::optional<ZNUSBDiskEntity> renamed = findCardVolume()) {
            card = renamed;
        }
    }
    path = fileOnVolume(*card, TRVSettingController::kSettingFileName);
    disk = card;
}

} // namespace

void TRVSettingController::setDriveInfoFactory(DriveInfoFactory factory)
{
    driveInfoFactory() = std::move(factory);
}

bool TRVSettingController::isSettingFile(const QString &path)
{
    // Only the kind and the exact size are tested here; the contents are not looked at.
    const QFileInfo info(path);
    return info.isFile() && info.size() == kSettingRecordSize;
}

// Reads on the calling thread, unlike the window's own load. The defaults go in first, so a caller
// gets a filled record even when no card file is found.
_FILEDATA TRVSettingController::readCardRecord()
{
    _FILEDATA record {};
    fillDefaultSettings(record);
    QString path;
    std::optional<ZNUSBDiskEntity> disk;
    findCardSettingFile(path, disk);
    if (!path.isEmpty() && QFileInfo::exists(path))
        readSettingFile(path, record);
    return record;
}

TRVSettingController::TRVSettingController(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TRVSettingController>())
{
    setUpWindow();
    // Reading the card here as well would only be read over again at once.
    onInitDialog();
}

// The path is made absolute so that a later change of working directory does not move the target.
// m_onUserFile has to be set before onInitDialog, because loadSettingFile would otherwise search
// for a card and could replace the path.
TRVSettingController::TRVSettingController(const QString &settingFilePath, QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TRVSettingController>())
    , m_SettingFilePath(QFileInfo(settingFilePath).absoluteFilePath())
    , m_onUserFile(true)
{
    setUpWindow();
    onInitDialog();
}

TRVSettingController::~TRVSettingController() = default;

void TRVSettingController::setUpWindow()
{
    m_ui->setupUi(this);
    m_loadingSheet = new TRVLoadingSheet(this);
    // No tab has index -1, so the first changeViewController(0) is not taken for a repeated click.
    m_lastSelectedTabIndex = -1;
    QStringList labels;
    for (int i = 0; i < settingTabCount(); ++i)
        labels.append(trText(settingTabSegmentKey(i)));
    // The segments are set up before the signal is connected below, so nothing emitted meanwhile
    // can reach the tab switch.
    setSegmentLabels(m_ui->functionSegmentedControl, labels);
    m_ui->sdcardFormatButton->setText(trText("setting.sdcardformat"));
    m_ui->resetButton->setText(trText("setting.initialize"));
    m_ui->saveButton->setText(trText("save"));
    m_ui->cancelButton->setText(trText("cancel"));
    m_ui->diskUtilButton->setText(trText("setting.disk_utility"));
    m_ui->driveInfoButton->setText(trText("setting.information"));
    // Visibility is decided once, here, so the factory must be set before the window is made for
    // the button to appear.
    m_ui->driveInfoButton->setVisible(bool(driveInfoFactory()));
    // Stays disabled until setFormatAvailable(true) is called.
    m_ui->sdcardFormatButton->setEnabled(false);
    m_ui->cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));

    connect(m_ui->functionSegmentedControl, &SegmentedControl::selectedSegmentChanged, this,
        &TRVSettingController::clickFunctionSegmentedControl);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &TRVSettingController::onSave);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &TRVSettingController::onCloseCmd);
    connect(m_ui->resetButton, &QPushButton::clicked, this, &TRVSettingController::onSaveDefaultSetting);
    connect(m_ui->sdcardFormatButton, &QPushButton::clicked, this, &TRVSettingController::onFormat);
    connect(m_ui->diskUtilButton, &QPushButton::clicked, this, &TRVSettingController::onDiskUtil);
    connect(m_ui->driveInfoButton, &QPushButton::clicked, this, &TRVSettingController::driveRecordsRequested);
    // The button only emits the signal; the window answers it here, and others can listen to the
    // same request.
    connect(this, &TRVSettingController::driveRecordsRequested, this, [this] {
        if (QWidget *viewer = createDriveInfoController()) {
            viewer->show();
            viewer->raise();
        }
    });
}

void TRVSettingController::onInitDialog()
{
    // The defaults go in before the load, so they remain if there is no file or its read fails.
    fillDefaultSettings(m_FileData);
    loadSettingFile();
    m_strVersion = QLatin1String(TORVA_VERSION_TEXT);
    const QString title = trText("setting.window_title");
    // Without a file the record is pure defaults, and only then is the zone taken from the system;
    // a loaded file brings its own.
    if (m_SettingFilePath.isEmpty()) {
        setWindowTitle(QStringLiteral("%1[Ver %2]").arg(title, m_strVersion));
        m_FileData.time_gmt = systemTimeZoneIndex();
    } else {
        setWindowTitle(QStringLiteral("%1[Ver %2] : %3").arg(title, m_strVersion, m_SettingFilePath));
    }
    showCardState();
    // With a read under way the first tab waits for it, so the record is never shown half read.
    if (!m_reading)
        changeViewController(0);
}

// Without the card's file the window edits defaults; it says so, and where Save will write.
void TRVSettingController::showCardState()
{
    QString state;
    if (m_SettingFilePath.isEmpty()) {
        // Tells two cases apart: a card is present but has no usable settings file, or there is no
        // card at all.
        if (const std::optional<ZNUSBDiskEntity> card = findCardVolume()) {
            state = trText("setting.no_setting_file_fmt")
                        .arg(QDir::toNativeSeparators(card->mountedURL().toLocalFile()));
        } else {
            state = trText("setting.no_card");
        }
    }
    m_ui->cardStateField->setText(state);
    m_ui->cardStateField->setVisible(!state.isEmpty());
}

void TRVSettingController::findUSBVolume()
{
    findCardSettingFile(m_SettingFilePath, m_selectedUSBDisk);
}

// True means that a read has been started, not that it has succeeded; readingFinished brings the
// result. False leaves the record as it was.
bool TRVSettingController::loadSettingFile()
{
    // A file the user opened keeps its path; otherwise the card is searched for on each load.
    if (!m_onUserFile)
        findUSBVolume();
    if (m_SettingFilePath.isEmpty() || !QFileInfo::exists(m_SettingFilePath))
        return false;
    showLoading(QStringLiteral("Loading..."));
    // Set before the worker starts; onInitDialog, onSave and onSaveDefaultSetting test it.
    m_reading = true;
    for (QWidget *control : { static_cast<QWidget *>(m_ui->functionSegmentedControl),
             static_cast<QWidget *>(m_ui->saveButton), static_cast<QWidget *>(m_ui->resetButton) })
        control->setEnabled(false);
    // The read fills its own record; the window's record takes it over on the main thread.
    m_readWatcher = new QFutureWatcher<std::optional<_FILEDATA>>(this);
    connect(m_readWatcher, &QFutureWatcherBase::finished, this, &TRVSettingController::readingFinished);
    // The lambda captures this copy and not the window, so the worker thread touches no member.
    const QString path = m_SettingFilePath;
    m_readWatcher->setFuture(QtConcurrent::run([path]() -> std::optional<_FILEDATA> {
        _FILEDATA record {};
        if (!readSettingFile(path, record))
            return std::nullopt;
        return record;
    }));
    return true;
}

void TRVSettingController::readingFinished()
{
    // The result is copied out before the watcher is given up. An empty one means the read failed,
    // and the record keeps the defaults it had.
    const std::optional<_FILEDATA> record = m_readWatcher->result();
    m_readWatcher->deleteLater();
    m_readWatcher = nullptr;
    if (record)
        m_FileData = *record;
    else
        TRVWarn() << "settings file could not be read:" << m_SettingFilePath;
    // The record is in: the window is the user's at once, not at the sheet's next tick.
    m_loadingSheet->closeNow();
    m_reading = false;
    for (QWidget *control : { static_cast<QWidget *>(m_ui->functionSegmentedControl),
             static_cast<QWidget *>(m_ui->saveButton), static_cast<QWidget *>(m_ui->resetButton) })
        control->setEnabled(true);
    // The first tab opens after a failed read too, so the user can still edit and save defaults.
    changeViewController(0);
    // An unreadable card file is only logged; for a file the user chose, the failure is also
    // shown.
    if (!record && m_onUserFile)
        showAlert(this, kCardVolumeName, trText("msg.not_setting_file"));
    emit settingFileLoaded();
}

TRVSettingControllerDelegate *TRVSettingController::currentTab() const
{
    return m_targetController;
}

// Without a tab there is nothing to store, which counts as success and lets onSave go on.
bool TRVSettingController::populate()
{
    TRVSettingControllerDelegate *tab = currentTab();
    return tab ? tab->populate() : true;
}

QString TRVSettingController::validateUserInput()
{
    TRVSettingControllerDelegate *tab = currentTab();
    return tab ? tab->validateUserInput() : QString();
}

void TRVSettingController::clickFunctionSegmentedControl(int segment)
{
    changeViewController(segment);
}

// Switches tabs in a fixed order: validate, store, onHide, delete, then make the new one. A
// refusal in the first two steps keeps the old tab, so its input is not lost.
void TRVSettingController::changeViewController(qint64 index)
{
    if (index == m_lastSelectedTabIndex)
        return;
    const auto selectSegment = [this](qint64 segment) {
        // The signal is blocked because selecting a segment from here would otherwise call back
        // into this switch.
        const QSignalBlocker blocker(m_ui->functionSegmentedControl);
        m_ui->functionSegmentedControl->setSelectedSegment(int(segment));
    };
    if (m_targetController) {
        if (TRVSettingControllerDelegate *tab = currentTab()) {
            const QString message = tab->validateUserInput();
            if (!message.isEmpty()) {
                // The chooser already shows the clicked segment, so it is put back: from tab 0, a
                // click on 2 with invalid input returns to 0.
                selectSegment(m_lastSelectedTabIndex);
                showAlert(this, kCardVolumeName, message);
                return;
            }
            if (!tab->populate()) {
                selectSegment(m_lastSelectedTabIndex);
                return;
            }
            tab->onHide();
        }
        // takeWidget hands the page back to the caller, so it has to be deleted here; setWidget
        // below gives the new page to the view.
        delete m_ui->targetView->takeWidget();
        m_targetController = nullptr;
    }
    // An index outside the table leaves the view empty but is still remembered as the last one.
    if (index >= 0 && index < settingTabCount())
        m_targetController = makeSettingTab(int(index), &m_FileData);
    if (m_targetController) {
        m_ui->targetView->setWidget(m_targetController);
        if (TRVSettingControllerDelegate *tab = currentTab()) {
            // The tab gets the address of the window's record, not a copy, so what it stores there
            // is what onSave writes.
            tab->setFileData(&m_FileData);
            tab->setMainController(this);
        }
    }
    m_lastSelectedTabIndex = index;
    selectSegment(index);
}

void TRVSettingController::onSave()
{
    if (m_reading)
        return;
    // Checking the current tab is enough, as the others were validated and stored when they were
    // left.
    const QString message = validateUserInput();
    if (!message.isEmpty()) {
        showAlert(this, kCardVolumeName, message);
        return;
    }
    // A tab that cannot store its controls has said why; a half-stored record is not written.
    if (!populate())
        return;
    // Works on the window's record itself, after the tab has stored its controls, so the fixups
    // see the final values.
    applySaveFixups(m_FileData);
    const QString path = chooseSavePath();
    if (path.isEmpty())
        return;
    TRVFileWriter localWriter;
    // A writer set on the window takes precedence. The local one lives until the end of the
    // function because its kept copy and error text are read after the write.
    TRVFileWriter &writer = m_fileWriter ? *m_fileWriter : localWriter;
    const QString error = writeSettingFile(m_FileData, path, &writer);
    // Success is a null string, so an empty but non-null answer counts as a failure.
    if (!error.isNull()) {
        TRVWarn() << "settings not saved to" << path;
        // Where the old settings are when they could not be put back on the card.
        const QString kept = writer.keptCopy().isEmpty()
            ? QString()
            : QStringLiteral("\n\n") + trText("msg.old_file_kept_fmt").arg(displayPath(writer.keptCopy()));
        // The writer's reason tells a full card from a read-only one.
        const QString reason = writer.errorString().isEmpty()
            ? QString()
            : QStringLiteral("\n") + displayPath(writer.errorString());
        showAlert(this, QStringLiteral("Warn"), trText("msg.write_protected_disk") + reason + kept);
        return;
    }
    const QString saved = writer.wroteInPlace()
        ? trText("msg.saved") + QStringLiteral("\n\n") + trText("msg.written_in_place")
        : trText("msg.saved");
    // The window may be gone by the time the sheet is answered; the guarded pointer is then null
    // and nothing is closed.
    QPointer<TRVSettingController> self(this);
    showSuccessSheet(this, path, saved, [self](QMessageBox *, int) {
        if (self)
            self->onCloseCmd();
    });
}

// Tries targets in order: the user's own file, the card file found earlier, any card present now,
// and last a save dialog. An empty answer means the user gave up, and onSave stops.
QString TRVSettingController::chooseSavePath()
{
    if (m_onUserFile)
        return m_SettingFilePath;
    // The file is checked again because the card may have been removed since it was found.
    if (m_selectedUSBDisk && QFileInfo::exists(fileOnVolume(*m_selectedUSBDisk, kSettingFileName)))
        return fileOnVolume(*m_selectedUSBDisk, kSettingFileName);
    // A card without a settings file gets a new one under the standard name.
    if (const std::optional<ZNUSBDiskEntity> card = findCardVolume())
        return fileOnVolume(*card, kSettingFileName);
    QFileDialog panel(this, QStringLiteral("Save Settings"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.selectFile(kSettingFileName);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().constFirst();
}

void TRVSettingController::onCloseCmd()
{
    close();
}

void TRVSettingController::onSaveDefaultSetting()
{
    // A read still under way would overwrite the defaults when it finished.
    if (m_reading)
        return;
    // Changes only the record in memory; the file stays as it is until Save. The open tab is
    // handed the record again to take up the new values.
    fillDefaultSettings(m_FileData);
    if (TRVSettingControllerDelegate *tab = currentTab())
        tab->setFileData(&m_FileData);
}

void TRVSettingController::setFormatAvailable(bool available)
{
    m_ui->sdcardFormatButton->setEnabled(available);
}

void TRVSettingController::onFormat()
{
    emit formatRequested();
}

void TRVSettingController::onDiskUtil()
{
    // The first tool that is installed and starts wins; one that is found but fails to start lets
    // the next be tried.
    for (const QString &tool : { QStringLiteral("gnome-disks"), QStringLiteral("partitionmanager") }) {
        const QString program = QStandardPaths::findExecutable(tool);
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return;
    }
    showAlert(this, kCardVolumeName, trText("msg.no_disk_utility"));
}

QWidget *TRVSettingController::createDriveInfoController()
{
    // The viewer is made once and reused while it exists, so the data path chosen at that moment
    // stays with it. Without a flash data file on the card the factory is called with an empty
    // path.
    if (!m_driveInfoController && driveInfoFactory()) {
        QString flashDataPath;
        if (m_selectedUSBDisk && QFileInfo::exists(fileOnVolume(*m_selectedUSBDisk, kFlashDataFileName)))
            flashDataPath = fileOnVolume(*m_selectedUSBDisk, kFlashDataFileName);
        m_driveInfoController = driveInfoFactory()(flashDataPath, this, this);
        if (m_driveInfoController)
            m_driveInfoController->setWindowTitle(trText("setting.information"));
    }
    return m_driveInfoController;
}

QDialog *TRVSettingController::progressPanel() const
{
    // Callers get null while the sheet is hidden, although the sheet itself lives on.
    return m_loadingSheet->isVisible() ? m_loadingSheet : nullptr;
}

void TRVSettingController::showLoading(const QString &text)
{
    m_loadingSheet->showLoading(text);
}

void TRVSettingController::hideLoading()
{
    m_loadingSheet->hideLoading();
}

void TRVSettingController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centres on the first show only, so a window that is hidden and shown again is not moved
    // back.
    if (!m_centered) {
        m_centered = true;
        ::centerOnScreen(this);
    }
}
