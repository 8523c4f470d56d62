#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TRVSettingForAuxViewController;
}

// The auxiliary tab: how the card is shared between always, motion and event recordings (a slider
// with the handles "Low" and "High"), the auto-format alarm, the camera's Wi-Fi access point and
// the mains frequency.
class TRVSettingForAuxViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    static constexpr int kWifiTextBytes = 16;
    static constexpr int kMinSsidLength = 5;
    static constexpr int kMinPasswordLength = 8;

    explicit TRVSettingForAuxViewController(QWidget *parent = nullptr);
    ~TRVSettingForAuxViewController() override;

    void setFileData(_FILEDATA *fileData) override;
    // Refuses Wi-Fi texts the camera cannot take with its own warning, storing nothing then.
    bool populate() override;
    QString validateUserInput() override;

    void displayFileData();
    void sliderHandle(_FILEDATA *fileData);

    // Only the printable ASCII characters "!" to "~"; no space, nothing else.
    static bool validString(const QString &text);
    // The first Wi-Fi check that fails, as a message key, or null.
    static const char *wifiTextProblem(const QString &ssid, const QString &password);

private:
    void setUpControls();
    void sliderValuesChanged(float low, float high);
    void showShares(int always, int motion, int event);

    std::unique_ptr<Ui::TRVSettingForAuxViewController> m_ui;
    _FILEDATA *m_fileData = nullptr;
    // Handle positions in whole percent: always = low, motion = high - low, event = 100 - high.
    qint32 m_lowRatio = 0;
    qint32 m_highRatio = 0;
};
