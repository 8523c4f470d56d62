#pragma once

#include <vector>

class QComboBox;
class QWidget;
class SegmentedControl;
struct SettingField;
struct SettingFieldRule;
struct _FILEDATA;

// Pairs a tab's choice controls with the record's fields: each item of a control stands for one of
// the values the field table offers for its field, in order. Showing selects the item of the stored
// value (the table's fallback item for a value it does not offer); storing writes the selected
// item's value, and a control with nothing selected leaves the stored value as it is. A title (a
// group box or a label) gets the field's title from the table.
class TRVSettingBinder
{
public:
    void bind(SegmentedControl *control, const char *fieldName, QWidget *title = nullptr);
    void bind(QComboBox *control, const char *fieldName, QWidget *title = nullptr);

    void show(const _FILEDATA &record) const;
    void store(_FILEDATA &record) const;

private:
    struct Pair
    {
        SegmentedControl *segments;
        QComboBox *combo;
        const SettingField *field;
        const SettingFieldRule *rule;
    };
    void add(SegmentedControl *segments, QComboBox *combo, const char *fieldName, QWidget *title);

    std::vector<Pair> m_pairs;
};
