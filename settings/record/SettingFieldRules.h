#pragma once

#include "SettingFields.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The values the settings window offers for each field it edits, so that other editors (torva-tool)
// can refuse what the camera was never meant to get. Each check answers why a value is refused,
// naming the allowed range, values or length, or nothing when the value is fine.

// Fields the save computes (checksum, plate flag): never set by hand.
bool settingFieldComputedOnSave(const SettingField &field);

// An integer for the field. The ADAS speeds depend on the record's speed unit.
std::optional<QString> settingNumberRefusal(const SettingField &field, qint64 value, const _FILEDATA &record);

// A text for a text field, as the bytes to store. With raw, only the field's width counts.
std::optional<QString> settingTextRefusal(const SettingField &field, const QByteArray &text, bool raw);
