#include "SegmentValues.h"

#include "SegmentedControl.h"

void selectStoredSegment(SegmentedControl *control, quint32 value)
{
    control->setSelectedSegment(value < quint32(control->segmentCount()) ? int(value) : -1);
}

void storeSelectedSegment(const SegmentedControl *control, quint32 &field)
{
    if (control->selectedSegment() >= 0)
        field = quint32(control->selectedSegment());
}
