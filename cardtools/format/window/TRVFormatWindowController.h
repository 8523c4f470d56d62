#pragma once

#include "TRVCardFormatter.h"
#include "VolumeService.h"
#include "ZNUSBDiskEntity.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TRVFormatWindowController;
}

// Asked before the erase: how many of the volume's recordings are kept nowhere else (-1 unknown),
// and how to back them up instead. The application installs one; there is none by default.
struct TRVFormatGuard
{
    std::function<int(const ZNUSBDiskEntity &)> recordingsNotBackedUp;
    std::function<void(const ZNUSBDiskEntity &)> backUpFirst;
};

// The format window: the USB volumes in a combo box, what the chosen one gets, and the format run
// in the background with an indeterminate bar and a status line. Only the completion alert closes
// it; while a run is in progress it cannot be closed, and it says so through `busy` (so that it is
// not replaced by a fresh window meanwhile).
class TRVFormatWindowController : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ isFormatting NOTIFY busyChanged)
public:
    // writeDefaults makes the settings file of a card that had none.
    explicit TRVFormatWindowController(TRVDefaultSettingsWriter writeDefaults,
        const VolumeService &volumes = volumeService(),
        std::shared_ptr<const TRVDiskTools> tools = std::make_shared<TRVDiskTools>(),
        QWidget *parent = nullptr);
    ~TRVFormatWindowController() override;

    TRVCardFormatter &formatter() { return *m_formatter; }

    void loadUSBVolumes(const std::function<void()> &completion = {});
    std::optional<ZNUSBDiskEntity> selectedUSBDisk() const;
    std::optional<ZNUSBDiskEntity> selectUSBByDevFile(const QString &deviceFile);
    void updateSelectedDiskInfo();

    void changeDisk();
    void onFormat();
    // With replaceUnreadableSettings the user has agreed that settings that cannot be read give way
    // to the defaults.
    void doFormat(const ZNUSBDiskEntity &volume, bool replaceUnreadableSettings = false);
    void formatDidFinished(const QString &deviceFile, const QString &configFilePath);
    void cancel();

    // For every format window from now on.
    static void setFormatGuard(const TRVFormatGuard &guard);

    void showProgressBar(const QString &text);
    void updateProgressBar(double duration);
    void hideProgressBar();

    bool stopProgressBar() const { return m_stopProgressBar; }
    bool isFormatting() const { return m_formatting; }
    QList<ZNUSBDiskEntity> usbDiskArray() const { return m_usbDiskArray; }

signals:
    // Every status line as it is shown, in order.
    void progressMessageChanged(const QString &text);
    // A reload has refilled the combo box.
    void volumesReloaded();
    // A format run started or ended.
    void busyChanged(bool busy);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void windowDidLoad();
    void setProgressMessage(const QString &text);
    void setFormatting(bool formatting);
    void finishWithAlert(const QString &title, const QString &text);
    void confirmFormat(const ZNUSBDiskEntity &volume);
    void askToReplaceSettings(const ZNUSBDiskEntity &volume);
    void updateFormatButton();

    std::unique_ptr<Ui::TRVFormatWindowController> m_ui;
    const VolumeService &m_volumes;
    std::shared_ptr<TRVCardFormatter> m_formatter;
    QList<ZNUSBDiskEntity> m_usbDiskArray;
    bool m_stopProgressBar = true;
    bool m_formatting = false;
    std::shared_ptr<TRVTargetLock> m_runLock; // the card, held until its settings file is back
    double m_progress = 0;
    int m_progressChain = 0;
};
