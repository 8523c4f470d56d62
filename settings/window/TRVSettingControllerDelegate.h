#pragma once

#include <QString>

struct _FILEDATA;
class TRVSettingController;

// What every settings tab does for the settings window. The tab edits the window's one record
// through a pointer it does not own.
class TRVSettingControllerDelegate
{
public:
    virtual ~TRVSettingControllerDelegate() = default;

    // Keeps the pointer and shows the record's values in the tab's controls. Called each time the
    // tab becomes current and again after a reset to defaults.
    virtual void setFileData(_FILEDATA *fileData) = 0;
    // When a record is set and validateUserInput gives nothing, stores every control's value into
    // the record and returns true; otherwise stores nothing and returns false.
    virtual bool populate() = 0;
    // The message to show for unacceptable input (it may move the focus to the control), or a null
    // text when the input is acceptable. Never changes the record.
    virtual QString validateUserInput() = 0;
    // Keeps a weak reference to the window's controller.
    virtual void setMainController(TRVSettingController *controller) = 0;
    // The tab is about to be replaced.
    virtual void onHide() {}
};
