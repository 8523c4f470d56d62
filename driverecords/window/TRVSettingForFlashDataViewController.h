#pragma once

#include "TRVDriveRecordViewController.h"

#include <memory>

namespace Ui {
class TRVSettingForFlashDataViewController;
}

// The flash-data viewer: the card's "DrvInfo/torva_000.drv" (or a ".drv" file the user opens), in 17
// columns.
class TRVSettingForFlashDataViewController : public TRVDriveRecordViewController
{
    Q_OBJECT
public:
    explicit TRVSettingForFlashDataViewController(QWidget *parent = nullptr);
    ~TRVSettingForFlashDataViewController() override;

    Ui::TRVSettingForFlashDataViewController *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TRVSettingForFlashDataViewController> m_ui;
};
