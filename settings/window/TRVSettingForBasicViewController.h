#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class TRVSettingForBasicViewController;
}
class QLineEdit;

// The basic tab: waiting time before parking mode, impact detection with its driving and parking
// thresholds, the LEDs, the plate number, the parking power cut-off and the cable loss correction.
class TRVSettingForBasicViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    // The impact presets, thresholds in hundredths of g; segment 5 is "customise".
    struct ImpactPreset
    {
        int drivingX, drivingY, drivingZ, parking;
    };
    static constexpr int kCustomSegment = 5;
    static const std::array<ImpactPreset, kCustomSegment> kImpactPresets;

    explicit TRVSettingForBasicViewController(QWidget *parent = nullptr);
    ~TRVSettingForBasicViewController() override;

    Ui::TRVSettingForBasicViewController *ui() const { return m_ui.get(); }

    void setFileData(_FILEDATA *fileData) override;
    bool populate() override;
    QString validateUserInput() override;

    void displayFileData();

    static int findAlwaysModeTimeoutIndexByValue(quint32 value);
    static int findPowerVoltageIndexByValue(quint32 value);
    static int findPowerTimeIndexByValue(quint32 value);
    static int findDrivingGsensorThresholdIndexByXYZ(qint32 x, qint32 y, qint32 z);
    static int findParkingGsensorThresholdIndexByXYZ(qint32 x, qint32 y, qint32 z);

    void changeGsensorEnable();
    void updateGsensorThreshold();
    // Gives the control the keyboard focus on the next turn of the event loop.
    static void focus(QWidget *control);

private:
    void clickGsensorEnableCheck();
    void powerVoltageSelected(int index);
    std::array<QLineEdit *, 3> drivingFields() const;
    std::array<QLineEdit *, 3> parkingFields() const;

    std::unique_ptr<Ui::TRVSettingForBasicViewController> m_ui;
    _FILEDATA *m_fileData = nullptr;
    // The plate as shown, so that bytes that are not text survive a save without an edit.
    QString m_shownPlate;
    // What the plate field did not take since the record was shown.
    QString m_refusedPlateCharacters;
};
