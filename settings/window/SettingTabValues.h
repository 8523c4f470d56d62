#pragma once

#include <QtGlobal>

// How the settings tabs move values between the record and their selection controls.

// The control's index for a stored value, or -1 (no selection) when the control has no such entry.
inline int selectionFor(quint32 value, int count)
{
    return value < quint32(count) ? int(value) : -1;
}

// A control without a selection (-1) leaves the stored value as it is.
inline void storeSelection(quint32 &field, int selected)
{
    if (selected >= 0)
        field = quint32(selected);
}
