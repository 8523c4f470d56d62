#pragma once

class TRVSettingControllerDelegate;
struct _FILEDATA;

// Number of tabs in the tab list, and so of segments of the settings window's tab chooser.
int settingTabCount();

// The label key of the tab chooser's segment for each tab index.
const char *settingTabSegmentKey(int index);

// A new tab for the index, titled, not yet showing any record; nullptr for an index out of range.
TRVSettingControllerDelegate *makeSettingTab(int index, _FILEDATA *fileData);
