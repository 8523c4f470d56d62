#pragma once

#include <QtGlobal>

class SegmentedControl;

// Shows a stored segment index; a value the control has no segment for selects none, so that the
// camera's value stays as it is unless the user picks a segment.
void selectStoredSegment(SegmentedControl *control, quint32 value);

// Stores the selected segment index into the field; with no segment selected the field keeps its value.
void storeSelectedSegment(const SegmentedControl *control, quint32 &field);
