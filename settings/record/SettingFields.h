#pragma once

#include "SettingRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <vector>

enum class SettingFieldType { U32, S32, Text };

// One field of the settings record, in file order.
struct SettingField
{
    const char *name;
    int offset; // byte offset in the record
    int width; // bytes
    SettingFieldType type;
    bool kept; // not edited here: written back as read (reserved fields included)
    qint64 defaultValue; // integer fields; text defaults are set by fillDefaultSettings
};

// All fields of the record in file order; together they cover the 500 bytes without gaps.
const std::vector<SettingField> &settingFields();

// The field of that name, or null.
const SettingField *findSettingField(QStringView name);

// Integer field value (unsigned for U32, signed for S32).
qint64 settingFieldNumber(const _FILEDATA &record, const SettingField &field);
void setSettingFieldNumber(_FILEDATA &record, const SettingField &field, qint64 value);

// Whether the value fits the field's integer type.
bool settingFieldAccepts(const SettingField &field, qint64 value);

// Text field bytes up to the first zero byte (or the whole field when full).
QByteArray settingFieldText(const _FILEDATA &record, const SettingField &field);

// Stores the text cut to the field's width, padded with zero bytes.
void setSettingFieldText(_FILEDATA &record, const SettingField &field, const QByteArray &text);

// Convenience for text fields addressed directly: setSettingText(record.plate8, text).
template <std::size_t N> void setSettingText(char (&field)[N], const QByteArray &text)
{
    const std::size_t length = qMin<std::size_t>(N, std::size_t(text.size()));
    std::memcpy(field, text.constData(), length);
    std::memset(field + length, 0, N - length);
}

template <std::size_t N> QByteArray settingText(const char (&field)[N])
{
    return QByteArray(field, int(qstrnlen(field, N)));
}
