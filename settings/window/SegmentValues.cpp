/*
 * Carries a segment index between a record field and its control; the control's current segment
 * count decides which values fit.
 */
#include "SegmentValues.h"

#include "SegmentedControl.h"
#include "SettingTabValues.h"

void selectStoredSegment(SegmentedControl *control, quint32 value)
{
    control->setSelectedSegment(selectionFor(value, control->segmentCount()));
}

void storeSelectedSegment(const SegmentedControl *control, quint32 &field)
{
    storeSelection(field, control->selectedSegment());
}
