#include "ToolCommands.h"

#include "SettingFields.h"
#include "SettingFile.h"
#include "SettingRecord.h"
#include "TRVTexts.h"

#include <QFile>

#include <cctype>
#include <optional>

// config show FILE | defaults OUT | set FILE name=value... | verify FILE
// Exit status: 0 done, 1 checksum mismatch or write failure, 2 bad input (nothing written).

namespace {

constexpr int kBadInput = 2;
constexpr int kFailed = 1;

int badInput(const QString &message)
{
    toolErr(message);
    return kBadInput;
}

// The record from the file, or a message on stderr.
std::optional<_FILEDATA> loadRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        toolErr(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kSettingRecordSize + 1);
    _FILEDATA record;
    if (file.size() != kSettingRecordSize || !recordFromBytes(bytes, record)) {
        toolErr(QStringLiteral("not a settings file: %1 bytes").arg(qMax(file.size(), qint64(bytes.size()))));
        return std::nullopt;
    }
    return record;
}

QString quotedText(const QByteArray &bytes)
{
    QString out = QStringLiteral("\"");
    for (const char c : bytes) {
        const auto byte = uchar(c);
        if (c == '"' || c == '\\') {
            out += QLatin1Char('\\');
            out += QLatin1Char(c);
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += QLatin1Char(c);
        } else {
            out += QStringLiteral("\\x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
        }
    }
    return out + QLatin1Char('"');
}

// The inverse of quotedText, so that a shown value can be set again; null on a malformed text.
std::optional<QByteArray> unquotedText(const QString &quoted)
{
    const QByteArray in = quoted.toUtf8().mid(1, quoted.toUtf8().size() - 2);
    const auto isHex = [](char c) { return std::isxdigit(uchar(c)) != 0; };
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
        } else if (i + 1 < in.size() && (in[i + 1] == '"' || in[i + 1] == '\\')) {
            out += in[++i];
        } else if (i + 3 < in.size() && in[i + 1] == 'x' && isHex(in[i + 2]) && isHex(in[i + 3])) {
            out += char(in.mid(i + 2, 2).toInt(nullptr, 16));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

QString fieldValueText(const _FILEDATA &record, const SettingField &field)
{
    if (field.type == SettingFieldType::Text)
        return quotedText(settingFieldText(record, field));
    return QString::number(settingFieldNumber(record, field));
}

// Applies one "name=value"; false with a message for an unknown field or an unfitting value.
bool assignField(_FILEDATA &record, const QString &assignment)
{
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(equals);
    const QString value = equals < 0 ? QString() : assignment.mid(equals + 1);
    const SettingField *field = findSettingField(name);
    if (equals < 0 || !field) {
        toolErr(QStringLiteral("unknown field: %1").arg(name));
        return false;
    }
    if (field->type == SettingFieldType::Text) {
        const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"'))
                            && value.endsWith(QLatin1Char('"'));
        const std::optional<QByteArray> text = quoted ? unquotedText(value) : value.toUtf8();
        if (!text) {
            toolErr(QStringLiteral("malformed text for %1: %2").arg(name, value));
            return false;
        }
        setSettingFieldText(record, *field, *text);
        return true;
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok, 10);
    if (!ok || !settingFieldAccepts(*field, number)) {
        toolErr(QStringLiteral("value out of range for %1: %2").arg(name, value));
        return false;
    }
    setSettingFieldNumber(record, *field, number);
    return true;
}

int reportWrite(const QString &result, const QString &path)
{
    if (result.isEmpty())
        return 0;
    const QString text = trText(result.toLatin1().constData());
    toolErr(QStringLiteral("%1: %2").arg(text.isEmpty() ? result : text, path));
    return kFailed;
}

int showRecord(const QString &path)
{
    const std::optional<_FILEDATA> record = loadRecord(path);
    if (!record)
        return kBadInput;
    for (const SettingField &field : settingFields())
        toolOut(QLatin1String(field.name) + QLatin1Char('=') + fieldValueText(*record, field));
    return 0;
}

int setFields(const QString &path, const QStringList &assignments)
{
    std::optional<_FILEDATA> record = loadRecord(path);
    if (!record)
        return kBadInput;
    for (const QString &assignment : assignments) {
        if (!assignField(*record, assignment))
            return kBadInput;
    }
    applySaveFixups(*record);
    return reportWrite(writeSettingFile(*record, path), path);
}

int verifyRecord(const QString &path)
{
    const std::optional<_FILEDATA> record = loadRecord(path);
    if (!record)
        return kBadInput;
    const quint32 computed = computeSettingChecksum(*record);
    if (record->checksum != computed) {
        toolErr(QStringLiteral("checksum mismatch: stored %1, computed %2").arg(record->checksum).arg(computed));
        return kFailed;
    }
    toolOut(QStringLiteral("checksum ok: %1").arg(computed));
    return 0;
}

} // namespace

int runConfigCommand(const QStringList &args)
{
    const QString action = args.value(0);
    if (args.size() == 2 && action == QLatin1String("show"))
        return showRecord(args.at(1));
    if (args.size() == 2 && action == QLatin1String("verify"))
        return verifyRecord(args.at(1));
    if (args.size() == 2 && action == QLatin1String("defaults"))
        return reportWrite(writeDefaultSettingFile(args.at(1)), args.at(1));
    if (args.size() >= 2 && action == QLatin1String("set"))
        return setFields(args.at(1), args.mid(2));
    return badInput(QStringLiteral("usage: torva-tool config show FILE | defaults OUT | set FILE name=value... | verify FILE"));
}
