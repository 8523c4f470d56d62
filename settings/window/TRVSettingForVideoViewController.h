#pragma once

#include "TRVSettingControllerDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class TRVSettingForVideoViewController;
}

// The video tab: brightness of the front and the rear camera, one segment per level.
class TRVSettingForVideoViewController : public TRVSettingControllerDelegate
{
    Q_OBJECT
public:
    explicit TRVSettingForVideoViewController(QWidget *parent = nullptr);
    ~TRVSettingForVideoViewController() override;

    Ui::TRVSettingForVideoViewController *ui() const { return m_ui.get(); }

    void setFileData(_FILEDATA *fileData) override;
    bool populate() override;
    QString validateUserInput() override;

    void displayFileData();

private:
    std::unique_ptr<Ui::TRVSettingForVideoViewController> m_ui;
    _FILEDATA *m_fileData = nullptr;
};
