#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TRVSettingForAdasViewController;
}
class SegmentedControl;

// The driver-assistance tab: sensitivity and speed of the lane departure and forward collision
// warnings. Speeds are offered and stored in the record's speed unit (the field table holds both
// lists); this tab never converts them.
class TRVSettingForAdasViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    // The record gives the speed unit; the values are shown once setFileData hands it over again.
    explicit TRVSettingForAdasViewController(_FILEDATA *configData, QWidget *parent = nullptr);
    ~TRVSettingForAdasViewController() override;

    void setFileData(_FILEDATA *fileData) override;
    bool populate() override;
    QString validateUserInput() override;

    // Labels both speed controls in mi/h for unit 1, else in km/h.
    void changeSpeed(qint32 unit);
    void displayFileData();

    // The seven speed labels of a unit, step 0 being "not used".
    static QStringList speedLabels(quint32 unit);

private:
    void setUpControls();
    quint32 speedUnit() const;

    std::unique_ptr<Ui::TRVSettingForAdasViewController> m_ui;
    _FILEDATA *m_configData = nullptr;
    _FILEDATA *m_fileData = nullptr;
};
