/*
 * Builds the settings tabs from one static table that pairs each index with a segment label key, a
 * window title key and a maker function. The same index picks the segment and the tab, so the
 * chooser and the pages stay in step as long as both use this table.
 */
#include "SettingTabs.h"

#include "TRVSettingForAdasViewController.h"
#include "TRVSettingForAudioViewController.h"
#include "TRVSettingForAuxViewController.h"
#include "TRVSettingForBasicViewController.h"
#include "TRVSettingForGpsViewController.h"
#include "TRVSettingForMotionViewController.h"
#include "TRVSettingForVideoViewController.h"
#include "TRVTexts.h"

#include <iterator>

namespace {

struct TabRow
{
    const char *segmentKey;
    const char *titleKey;
    TRVSettingControllerDelegate *(*make)(_FILEDATA *fileData);
};

// Fits tabs without constructor arguments to the common maker signature; the record is ignored
// here and must be handed over later through setFileData.
template <class Tab> TRVSettingControllerDelegate *makeTab(_FILEDATA *)
{
    return new Tab;
}

// The ADAS tab takes the record when it is made, to pick its speed table.
TRVSettingControllerDelegate *makeAdasTab(_FILEDATA *fileData)
{
    return new TRVSettingForAdasViewController(fileData);
}

// Row order is tab order. The segment and title keys may differ, as in the "setting.park" row,
// whose title is "setting.motion".
const TabRow kTabs[] = {
    { "setting.video", "setting.video", &makeTab<TRVSettingForVideoViewController> },
    { "setting.basic", "setting.basic", &makeTab<TRVSettingForBasicViewController> },
    { "setting.gps", "setting.gps", &makeTab<TRVSettingForGpsViewController> },
    { "setting.aux", "setting.aux", &makeTab<TRVSettingForAuxViewController> },
    { "setting.park", "setting.motion", &makeTab<TRVSettingForMotionViewController> },
    { "setting.adas", "setting.adas", &makeAdasTab },
    { "setting.audio", "setting.audio", &makeTab<TRVSettingForAudioViewController> },
};

} // namespace

int settingTabCount()
{
    return int(std::size(kTabs));
}

const char *settingTabSegmentKey(int index)
{
    return index >= 0 && index < settingTabCount() ? kTabs[index].segmentKey : "";
}

TRVSettingControllerDelegate *makeSettingTab(int index, _FILEDATA *fileData)
{
    if (index < 0 || index >= settingTabCount() || !kTabs[index].make)
        return nullptr;
    // The tab is made without a parent, so the caller takes ownership.
    TRVSettingControllerDelegate *tab = kTabs[index].make(fileData);
    tab->setWindowTitle(trText(kTabs[index].titleKey));
    return tab;
}
