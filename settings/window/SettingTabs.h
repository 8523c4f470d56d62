#pragma once

class QWidget;
struct _FILEDATA;

// Number of segments of the settings window's tab chooser.
inline constexpr int kSettingTabCount = 7;

// The label key of the tab chooser's segment for each tab index.
const char *settingTabSegmentKey(int index);

// A new tab for the index, titled, not yet showing any record; nullptr for an index out of range.
// The widget is also a TRVSettingControllerDelegate.
QWidget *makeSettingTab(int index, _FILEDATA *fileData);
