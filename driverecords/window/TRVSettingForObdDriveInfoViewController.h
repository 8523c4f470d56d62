#pragma once

#include "TRVDriveRecordViewController.h"

#include <memory>

namespace Ui {
class TRVSettingForObdDriveInfoViewController;
}

// The OBD viewer: the records of an ".obd" file the user opens, in 26 columns.
class TRVSettingForObdDriveInfoViewController : public TRVDriveRecordViewController
{
    Q_OBJECT
public:
    explicit TRVSettingForObdDriveInfoViewController(QWidget *parent = nullptr);
    ~TRVSettingForObdDriveInfoViewController() override;

    Ui::TRVSettingForObdDriveInfoViewController *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TRVSettingForObdDriveInfoViewController> m_ui;
};
