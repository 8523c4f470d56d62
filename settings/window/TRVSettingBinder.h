#pragma once

#include <vector>

class QCheckBox;
class QComboBox;
class QWidget;
class SegmentedControl;
struct SettingField;
struct SettingFieldRule;
struct _FILEDATA;

// Pairs a tab's controls with the record's fields by name: a segmented control, combo box or check
// box named after a field of the field table stands for that field, and a group box or label named
// "<field>_title" (or the check box itself) gets the field's title from the table. Each item of a choice
// control stands for one of the values the table offers for the record (a speed in the record's unit), in
// order. Showing selects the item of the stored value (the table's fallback item for a value it does not
// offer); storing writes the selected item's value, and a control with nothing selected leaves the
// stored value as it is. A check box shows any value but 0 as checked and stores 1 or 0.
class TRVSettingBinder
{
public:
    // Pairs every control of the tab named after a field. Controls named otherwise are the tab's.
    void bindNamedControls(QWidget *tab);

    void show(const _FILEDATA &record) const;
    void store(_FILEDATA &record) const;

    // How many controls are paired.
    int count() const { return int(m_pairs.size()); }

private:
    struct Pair
    {
        SegmentedControl *segments;
        QComboBox *combo;
        QCheckBox *check;
        const SettingField *field;
        const SettingFieldRule *rule;
    };

    std::vector<Pair> m_pairs;
};
