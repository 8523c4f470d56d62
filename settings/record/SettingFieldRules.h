#pragma once

#include "SettingFields.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// What the settings window offers for each field it edits: one table that the window's tabs, the
// validation and torva-tool's `config set` all read. A check answers why a value is refused, naming
// the allowed range, values or length, or nothing when the value is fine.

// Inclusive range of integers.
struct SettingRange
{
    qint64 low;
    qint64 high;
};

struct SettingFieldRule
{
    const char *name;
    // Text key of the title of the field's control in the settings window.
    const char *titleKey;
    // The values the window offers, in the order of the control's items. Empty: the items are the
    // values of the one range, from its low end (segment 0 is `low`).
    std::vector<qint64> choices;
    // What may be stored: the choices, or these ranges when there are no choices.
    std::vector<SettingRange> ranges;
    // The item the window shows for a stored value it does not offer; -1 shows none.
    int fallbackItem = -1;
    // Not empty: the choices of a record whose speeds are in mi/h (`choices` are then in km/h).
    std::vector<qint64> milesChoices = {};
};

// The rules of every field the settings window edits, in record order.
const std::vector<SettingFieldRule> &settingFieldRules();

// The rule of that field, or null (a field the window does not edit, or a text field).
const SettingFieldRule *findSettingFieldRule(const char *name);

// The values of the field's control items, in order (the choices, else the one range expanded).
std::vector<qint64> settingChoiceValues(const SettingFieldRule &rule);

// The same for that record: a field whose values follow the speed unit offers the record's list.
std::vector<qint64> settingChoiceValues(const SettingFieldRule &rule, const _FILEDATA &record);

// The item for a stored value: its place among the choice values, else the rule's fallback item.
int settingChoiceItem(const SettingFieldRule &rule, qint64 value);
int settingChoiceItem(const SettingFieldRule &rule, qint64 value, const _FILEDATA &record);

// The warning speeds of lane departure and forward collision warnings, in the record's unit.
const std::vector<qint64> &adasSpeedChoices(bool miles);

// Fields the save computes (checksum, plate flag): never set by hand.
bool settingFieldComputedOnSave(const SettingField &field);

// An integer for the field. The ADAS speeds depend on the record's speed unit.
std::optional<QString> settingNumberRefusal(const SettingField &field, qint64 value, const _FILEDATA &record);

// A text for a text field, as the bytes to store. With raw, only the field's width counts.
std::optional<QString> settingTextRefusal(const SettingField &field, const QByteArray &text, bool raw);
