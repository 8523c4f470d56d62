#include "SettingTabs.h"

#include "TRVSettingForBasicViewController.h"
#include "TRVSettingForMotionViewController.h"
#include "TRVSettingForVideoViewController.h"
#include "TRVTexts.h"

namespace {

struct TabRow
{
    const char *segmentKey;
    const char *titleKey;
    QWidget *(*make)(_FILEDATA *fileData);
};

template <class Tab> QWidget *makeTab(_FILEDATA *)
{
    return new Tab;
}

const TabRow kTabs[kSettingTabCount] = {
    { "setting.video", "setting.video", &makeTab<TRVSettingForVideoViewController> },
    { "setting.basic", "setting.basic", &makeTab<TRVSettingForBasicViewController> },
    { "setting.gps", "setting.gps", nullptr },
    { "setting.aux", "setting.aux", nullptr },
    { "setting.park", "setting.motion", &makeTab<TRVSettingForMotionViewController> },
    { "setting.adas", "setting.adas", nullptr },
    { "setting.audio", "setting.audio", nullptr },
};

} // namespace

const char *settingTabSegmentKey(int index)
{
    return index >= 0 && index < kSettingTabCount ? kTabs[index].segmentKey : "";
}

QWidget *makeSettingTab(int index, _FILEDATA *fileData)
{
    if (index < 0 || index >= kSettingTabCount || !kTabs[index].make)
        return nullptr;
    QWidget *tab = kTabs[index].make(fileData);
    tab->setWindowTitle(trText(kTabs[index].titleKey));
    return tab;
}
