#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TRVSettingForGpsViewController;
}

// The GPS tab: no-driving day, speed unit, time zone and summer time, on-screen speed and GPS in
// parking mode. Changing the unit re-expresses the two warning speeds of the record at once, step
// by step (60 km/h is the same step as 40 mi/h).
class TRVSettingForGpsViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    explicit TRVSettingForGpsViewController(QWidget *parent = nullptr);
    ~TRVSettingForGpsViewController() override;

    void setFileData(_FILEDATA *fileData) override;
    bool populate() override;
    QString validateUserInput() override;

    void displayFileData();

private:
    void setUpControls();
    void speedSegmentedControlChanged(int segment);

    std::unique_ptr<Ui::TRVSettingForGpsViewController> m_ui;
    _FILEDATA *m_fileData = nullptr;
    // The unit the record's warning speeds are in now, and their steps.
    qint32 m_speedUnit = 0;
    qint32 m_ldwsSpeedIndex = 0;
    qint32 m_fcwsSpeedIndex = 0;
};
