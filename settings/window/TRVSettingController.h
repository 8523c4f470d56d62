#pragma once

#include "SettingRecord.h"
#include "TRVLoadingSheetHost.h"
#include "ZNUSBDiskEntity.h"

#include "TRVSettingControllerDelegate.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TRVSettingController;
}
class QDialog;
class TRVFileWriter;
class TRVLoadingSheet;
template <typename T> class QFutureWatcher;

// The settings window: finds the camera's card, reads its settings file in the background, shows one
// tab at a time over the one record, saves the record back (to the card, the file it was opened on,
// or a file the user picks) and resets it to defaults. Its loading sheet serves other views too.
class TRVSettingController : public QWidget, public TRVLoadingSheetHost
{
    Q_OBJECT
public:
    // Makes the drive-record viewer shown by createDriveInfoController. flashDataPath is the card's
    // flash-data file, empty when there is none.
    using DriveInfoFactory
        = std::function<QWidget *(const QString &flashDataPath, TRVLoadingSheetHost *host, QWidget *parent)>;
    static void setDriveInfoFactory(DriveInfoFactory factory);

    static const QString kSettingFileName; // "config.bin"
    static const QString kFlashDataFileName; // "DrvInfo/torva_000.drv"
    static const QString kCardVolumeName; // "TORVA"

    // The window over the card's settings file (searched now, read in the background).
    explicit TRVSettingController(QWidget *parent = nullptr);
    // The window over a settings file on disk (a copy of the card); saving writes back to it.
    explicit TRVSettingController(const QString &settingFilePath, QWidget *parent = nullptr);
    ~TRVSettingController() override;

    // Defaults, then the card's record read on the calling thread; no window. Safe on any thread.
    static _FILEDATA readCardRecord();
    // Whether the file has the size of a settings record.
    static bool isSettingFile(const QString &path);

    Ui::TRVSettingController *ui() const { return m_ui.get(); }
    _FILEDATA *filedata() { return &m_FileData; }
    QString settingFilePath() const { return m_SettingFilePath; }
    std::optional<ZNUSBDiskEntity> selectedUSBDisk() const { return m_selectedUSBDisk; }
    QString version() const { return m_strVersion; }
    qint64 lastSelectedTabIndex() const { return m_lastSelectedTabIndex; }
    // The current tab, or nullptr (before the read has finished, or an index without a tab).
    TRVSettingControllerDelegate *targetController() const { return m_targetController; }
    // The background read of the record is under way; no tab is shown meanwhile.
    bool isReading() const { return m_reading; }
    // The loading sheet, while it is shown.
    QDialog *progressPanel() const;

    bool populate();
    QString validateUserInput();
    void changeViewController(qint64 index);

    bool loadSettingFile();

    // The drive-record viewer, made on the first call by the factory; nullptr without one.
    QWidget *createDriveInfoController();

    // Enables the format button (disabled until someone can open the formatter).
    void setFormatAvailable(bool available);

    // Writes through this writer instead of the default one (not owned; nullptr: the default).
    void setFileWriter(TRVFileWriter *writer) { m_fileWriter = writer; }

    void showLoading(const QString &text) override;
    void hideLoading() override;

public slots:
    void onSave();
    void onCloseCmd();
    void onSaveDefaultSetting();
    void onFormat();
    void onDiskUtil();

signals:
    void formatRequested();
    void driveRecordsRequested();
    // The background read has finished and the first tab is shown.
    void settingFileLoaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUpWindow();
    void onInitDialog();
    void findUSBVolume();
    void showCardState();
    void clickFunctionSegmentedControl(int segment);
    void readingFinished();
    QString chooseSavePath();
    TRVSettingControllerDelegate *currentTab() const;

    std::unique_ptr<Ui::TRVSettingController> m_ui;
    _FILEDATA m_FileData {};
    QString m_SettingFilePath;
    std::optional<ZNUSBDiskEntity> m_selectedUSBDisk;
    // Opened on a file of the user's, not on the card.
    bool m_onUserFile = false;
    QString m_strVersion;
    TRVSettingControllerDelegate *m_targetController = nullptr; // child of targetView
    qint64 m_lastSelectedTabIndex = -1;
    QPointer<QWidget> m_driveInfoController;
    bool m_reading = false;
    QFutureWatcher<std::optional<_FILEDATA>> *m_readWatcher = nullptr;
    TRVFileWriter *m_fileWriter = nullptr;

    TRVLoadingSheet *m_loadingSheet = nullptr;
    bool m_centered = false;
};
