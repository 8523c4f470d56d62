#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class TRVSettingForMotionViewController;
}

// The motion tab: how sensitive motion detection is for the front and the rear camera
// (0 not used, 1 least to 5 most sensitive).
class TRVSettingForMotionViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    explicit TRVSettingForMotionViewController(QWidget *parent = nullptr);
    ~TRVSettingForMotionViewController() override;

    Ui::TRVSettingForMotionViewController *ui() const { return m_ui.get(); }

    void setFileData(_FILEDATA *fileData) override;
    bool populate() override;
    QString validateUserInput() override;

    void displayFileData();

    // The selection is read only when the tab stores its controls.
    void clickFrontMotionSensitivity() { }
    void clickRearMotionSensitivity() { }

private:
    std::unique_ptr<Ui::TRVSettingForMotionViewController> m_ui;
    _FILEDATA *m_fileData = nullptr;
};
