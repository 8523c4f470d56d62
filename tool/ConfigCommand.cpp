/*
 * Shows, creates, changes and verifies a settings file of fixed size, treating it as a record with
 * named fields. runConfigCommand checks the options that fit the action and passes on to one
 * function per action. Changes are made to a copy in memory: loadRecord reads it, assignField
 * applies each assignment, windowRefusal judges the result, applySaveFixups completes it, and then
 * it is written. Any refusal on the way returns before the writing, so the file stays as it was.
 * Both writing actions report through reportWrite, which reads the outcome from the TRVFileWriter
 * they used.
 */
#include "ToolCommands.h"

#include "SettingFieldRules.h"
#include "SettingFields.h"
#include "SettingFile.h"
#include "SettingRecord.h"
#include "TRVFileWriter.h"
#include "TRVTexts.h"

#include <cctype>
#include <optional>

// config show FILE | defaults [--force] OUT | set [--raw] [--force] FILE name=value... | verify FILE
// Exit status: 0 done, 1 checksum mismatch or write failure, 2 bad input (nothing written).
// --force writes a file marked read-only.

namespace {

constexpr int kBadInput = 2;
constexpr int kFailed = 1;
const char kUsage[]
    = "usage: torva-tool config show FILE | defaults [--force] OUT | set [--raw] [--force] FILE "
      "name=value... | verify FILE";

int badInput(const QString &message)
{
    toolErr(message);
    return kBadInput;
}

// The record from the file, or a message on stderr.
std::optional<_FILEDATA> loadRecord(const QString &path)
{
    QString error;
    // Asks for one byte more than a record has, so that a longer file is noticed as too long and
    // does not pass by its first bytes.
    const std::optional<QByteArray> bytes = readRegularFile(path, kSettingRecordSize + 1, &error);
    if (!bytes) {
        toolErr(QStringLiteral("cannot read %1: %2").arg(path, error));
        return std::nullopt;
    }
    _FILEDATA record;
    if (!recordFromBytes(*bytes, record)) {
        toolErr(QStringLiteral("not a settings file: %1 bytes").arg(bytes->size()));
        return std::nullopt;
    }
    return record;
}

// Gives printable ASCII whatever the bytes are: a quote becomes \", a newline \x0a and a UTF-8 "é"
// \xc3\xa9. The cast to uchar matters, since a plain char may be negative for bytes from 0x80 up.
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
    // Drops the first and last character without looking; textValue has made sure that both are
    // quotes. Working in UTF-8 lets characters typed directly stand beside escaped bytes.
    const QByteArray in = quoted.toUtf8().mid(1, quoted.toUtf8().size() - 2);
    const auto isHex = [](char c) { return std::isxdigit(uchar(c)) != 0; };
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Accepts what quotedText writes: \\, \" and \x with two hex digits. "\x41" gives "A" and
        // skips three more characters, while "\x4" at the end or "\n" makes the whole text
        // malformed.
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

// The whole field up to its last non-zero byte: bytes after a zero byte are shown too, escaped.
QByteArray storedText(const _FILEDATA &record, const SettingField &field)
{
    // Cuts the field out of the serialised record, because offset and width count bytes in that
    // form.
    const QByteArray bytes = recordToBytes(record).mid(field.offset, field.width);
    qsizetype end = bytes.size();
    // A field of 8 bytes holding "AB", a zero, "C" and four zeros keeps its first 4 bytes; one
    // with nothing but zeros gives an empty text.
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    return bytes.left(end);
}

QString fieldValueText(const _FILEDATA &record, const SettingField &field)
{
    if (field.type == SettingFieldType::Text)
        return quotedText(storedText(record, field));
    return QString::number(settingFieldNumber(record, field));
}

// Quotes are optional. Without a pair of them the value is taken as it stands, backslashes
// included; a lone quote is too short to be a pair and is plain text.
std::optional<QByteArray> textValue(const QString &value)
{
    const bool quoted
        = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    if (quoted)
        return unquotedText(value);
    return value.toUtf8();
}

// Applies one "name=value"; false with a message for an unknown field or an unfitting value.
// The rules of the settings window are checked later, on the finished record.
bool assignField(_FILEDATA &record, const QString &assignment, bool raw)
{
    // Splits at the first equals sign, so a value may contain more of them: "name=a=b" sets "a=b".
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(equals);
    const QString value = equals < 0 ? QString() : assignment.mid(equals + 1);
    if (equals < 0) {
        toolErr(QStringLiteral("expected name=value: %1").arg(assignment));
        return false;
    }
    const SettingField *field = findSettingField(name);
    if (!field) {
        toolErr(QStringLiteral("unknown field: %1").arg(name));
        return false;
    }
    // A value given for such a field would be lost on saving, so it is refused instead of being
    // silently ignored.
    if (settingFieldComputedOnSave(*field)) {
        toolErr(QStringLiteral("%1 refused: it is computed on save").arg(name));
        return false;
    }
    if (field->type == SettingFieldType::Text) {
        const std::optional<QByteArray> text = textValue(value);
        if (!text) {
            toolErr(QStringLiteral("malformed text for %1: %2").arg(name, value));
            return false;
        }
        // Text is judged here at once, with raw passed on to the rule; windowRefusal therefore
        // leaves text fields out.
        if (const std::optional<QString> refused = settingTextRefusal(*field, *text, raw)) {
            toolErr(*refused);
            return false;
        }
        setSettingFieldText(record, *field, *text);
        return true;
    }
    // Base 10 takes no prefix: "0x10" is refused and "010" is ten. An empty value fails as well.
    // The field's own limits hold even with --raw.
    bool ok = false;
    const qint64 number = value.toLongLong(&ok, 10);
    if (!ok || !settingFieldAccepts(*field, number)) {
        toolErr(QStringLiteral("value out of range for %1: %2").arg(name, value));
        return false;
    }
    setSettingFieldNumber(record, *field, number);
    return true;
}

// The first field set to a value that the settings window would not offer, with the reason.
std::optional<QString> windowRefusal(const _FILEDATA &record, const QStringList &assignments)
{
    for (const QString &assignment : assignments) {
        // The lookup cannot fail here, since assignField has already accepted every one of these
        // names. Fields that were not named are not judged, so an unusual value already in the
        // file does not block other changes.
        const SettingField *field = findSettingField(assignment.left(assignment.indexOf(QLatin1Char('='))));
        if (field->type == SettingFieldType::Text)
            continue;
        // Uses the value now in the record, not the typed one: when a field is named twice, the
        // last value counts. The whole record goes along, so a rule that depends on other fields
        // sees their final values, whatever the order of the assignments.
        if (std::optional<QString> refused
            = settingNumberRefusal(*field, settingFieldNumber(record, *field), record))
            return refused;
    }
    return std::nullopt;
}

// An empty result means success. The writer must be the one used for the write, because the
// details and the exit status are taken from its state.
int reportWrite(const QString &result, const QString &path, const TRVFileWriter &writer)
{
    if (result.isEmpty()) {
        // Still a success, but it is mentioned because the old bytes were overwritten instead of
        // being replaced by a new copy.
        if (writer.wroteInPlace())
            toolErr(QStringLiteral(
                "%1: no room for a new copy; written over the old bytes in place and read back")
                        .arg(path));
        return 0;
    }
    // The result is a key for a translated text and is shown itself when there is no translation.
    const QString text = trText(result.toLatin1().constData());
    const QString hint = writer.refusedReadOnly() ? QStringLiteral("; --force writes it anyway") : QString();
    toolErr(QStringLiteral("%1: %2 (%3%4)")
                .arg(path, text.isEmpty() ? result : text, writer.errorString(), hint));
    // A target that was refused counts as bad input, any other write error as a failure.
    return writer.refusedTarget() ? kBadInput : kFailed;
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

int writeDefaults(const QString &path, bool force)
{
    TRVFileWriter writer;
    writer.setOverwriteReadOnly(force);
    // The write runs while the arguments are evaluated; the writer is passed by reference, so
    // reportWrite sees its state afterwards.
    return reportWrite(writeDefaultSettingFile(path, &writer), path, writer);
}

int setFields(const QString &path, const QStringList &assignments, bool raw, bool force)
{
    // Without a change the file would only be rewritten.
    if (assignments.isEmpty())
        return badInput(QStringLiteral("nothing to set: give name=value\n") + QLatin1String(kUsage));
    std::optional<_FILEDATA> record = loadRecord(path);
    if (!record)
        return kBadInput;
    // Stops at the first bad assignment. Earlier ones have changed the copy in memory alone.
    for (const QString &assignment : assignments) {
        if (!assignField(*record, assignment, raw))
            return kBadInput;
    }
    // This waits until all assignments are in, so that fields which depend on each other can be
    // changed in one call. --raw skips it.
    if (!raw) {
        if (const std::optional<QString> refused = windowRefusal(*record, assignments))
            return badInput(*refused + QStringLiteral(" (--raw writes any value of the field's width)"));
    }
    // Must follow the last change, as the fields computed on save depend on the final values.
    applySaveFixups(*record);
    TRVFileWriter writer;
    writer.setOverwriteReadOnly(force);
    return reportWrite(writeSettingFile(*record, path, &writer), path, writer);
}

int verifyRecord(const QString &path)
{
    const std::optional<_FILEDATA> record = loadRecord(path);
    if (!record)
        return kBadInput;
    const quint32 computed = computeSettingChecksum(*record);
    // A stored mark for "not yet computed" is no mismatch. If the computed value happens to equal
    // the mark, the ordinary comparison below decides.
    if (record->checksum == kUncomputedSettingChecksum && computed != kUncomputedSettingChecksum) {
        toolOut(QStringLiteral("default record: check word not yet computed"));
        return 0;
    }
    if (record->checksum != computed) {
        toolErr(
            QStringLiteral("checksum mismatch: stored %1, computed %2").arg(record->checksum).arg(computed));
        return kFailed;
    }
    toolOut(QStringLiteral("checksum ok: %1").arg(computed));
    return 0;
}

} // namespace

int runConfigCommand(const QStringList &args)
{
    const ToolArgs split = splitToolArgs(args);
    const QStringList &operands = split.operands;
    // value(0) gives an empty text when there are no operands, which matches no action and ends at
    // the usage text.
    const QString action = operands.value(0);
    const bool setting = action == QLatin1String("set");
    const bool writing = setting || action == QLatin1String("defaults");
    // --raw is known for "set" alone and --force for both writing actions, so either one given to
    // "show" or "verify" is reported, not ignored.
    const QString unknown = setting ? split.unknownOption({ "--raw", "--force" })
        : writing                   ? split.unknownOption({ "--force" })
                                    : split.unknownOption({});
    if (!unknown.isEmpty())
        return badInput(
            QStringLiteral("unknown option: ") + unknown + QLatin1Char('\n') + QLatin1String(kUsage));
    if (operands.size() == 2 && action == QLatin1String("show"))
        return showRecord(operands.at(1));
    if (operands.size() == 2 && action == QLatin1String("verify"))
        return verifyRecord(operands.at(1));
    if (operands.size() == 2 && action == QLatin1String("defaults"))
        return writeDefaults(operands.at(1), split.has("--force"));
    // Two operands are enough here, so a "set" without assignments reaches setFields and gets its
    // more exact message.
    if (operands.size() >= 2 && setting)
        return setFields(operands.at(1), operands.mid(2), split.has("--raw"), split.has("--force"));
    return badInput(QLatin1String(kUsage));
}
