#pragma once

#include "TRVSettingBinder.h"

#include <QString>
#include <QWidget>

struct _FILEDATA;
class TRVSettingController;

// A settings tab: the page the settings window shows for one part of its one record, which the tab
// edits through a pointer it does not own. The controls that stand for one field each are paired
// with their fields by the binder; a tab adds only the rules the field table cannot hold.
class TRVSettingControllerDelegate : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Keeps the pointer and shows the record's values in the tab's controls. Called each time the
    // tab becomes current and again after a reset to defaults.
    virtual void setFileData(_FILEDATA *fileData) = 0;
    // When a record is set and validateUserInput gives nothing, stores every control's value into
    // the record and returns true; otherwise stores nothing and returns false.
    virtual bool populate() = 0;
    // The message to show for unacceptable input (it may move the focus to the control), or a null
    // text when the input is acceptable. Never changes the record.
    virtual QString validateUserInput() { return QString(); }
    // Keeps a weak reference to the window's controller.
    virtual void setMainController(TRVSettingController *controller) { m_mainController = controller; }
    // The tab is about to be replaced.
    virtual void onHide() { }

protected:
    TRVSettingBinder m_binder;
    TRVSettingController *m_mainController = nullptr;
};
