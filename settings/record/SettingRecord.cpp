/*
 * Converts a settings record between its memory form and its stored bytes, computes its checksum
 * and builds the default record. Both conversions walk the settingFields table: text is copied
 * byte for byte, integers pass through a 32-bit word whose byte order is changed where the host
 * needs it. The checksum is built on recordToBytes, so it comes out the same on any host.
 */
#include "SettingRecord.h"

#include "RecordSettingsKeys.h"
#include "SettingFields.h"

#include <QSettings>
#include <QTime>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int kPasswordWidth = 16;
// The passwords a default record carries are program settings; the values the camera ships with
// are their defaults, so a user can change them without a new build.
QByteArray defaultPassword(const char *key, const char *shipped)
{
    const QString value = QSettings().value(QLatin1String(key), QLatin1String(shipped)).toString();
    // The width counts UTF-8 bytes, not characters; 16 bytes fill the field and leave no
    // terminating zero.
    return value.toUtf8().left(kPasswordWidth);
}

QByteArray networkNameNow()
{
    const QTime now = QTime::currentTime();
    // At 14:07:09 this gives "TorvaV-0709", 11 of the 16 bytes of wifi_ssid.
    return QString::asprintf("TorvaV-%02ld%02ld", long(now.minute()), long(now.second())).toLatin1();
}

} // namespace

QByteArray recordToBytes(const _FILEDATA &record)
{
    QByteArray bytes(kSettingRecordSize, '\0');
    const char *source = reinterpret_cast<const char *>(&record);
    for (const SettingField &field : settingFields()) {
        if (field.type == SettingFieldType::Text) {
            std::memcpy(bytes.data() + field.offset, source + field.offset, size_t(field.width));
        } else {
            // Signed fields take this path too: the copy keeps their bits, so -1 is stored as four
            // 0xFF bytes.
            quint32 word;
            std::memcpy(&word, source + field.offset, sizeof word);
            qToLittleEndian(word, bytes.data() + field.offset);
        }
    }
    return bytes;
}

bool recordFromBytes(const QByteArray &bytes, _FILEDATA &record)
{
    // Checked before the first copy, so a refused input changes nothing in the record.
    if (bytes.size() != kSettingRecordSize)
        return false;
    char *target = reinterpret_cast<char *>(&record);
    for (const SettingField &field : settingFields()) {
        if (field.type == SettingFieldType::Text) {
            std::memcpy(target + field.offset, bytes.constData() + field.offset, size_t(field.width));
        } else {
            const quint32 word = qFromLittleEndian<quint32>(bytes.constData() + field.offset);
            std::memcpy(target + field.offset, &word, sizeof word);
        }
    }
    return true;
}

quint32 computeSettingChecksum(const _FILEDATA &record)
{
    // Over the stored bytes, so that text words count as the camera reads them; the checksum word
    // itself counts as zero, as it is while the save computes it.
    _FILEDATA copy = record;
    copy.checksum = 0;
    const QByteArray bytes = recordToBytes(copy);
    quint32 sum = 0;
    // Word n starts at byte 4n: the loop covers bytes 4 to 499 and leaves out cfg_ver, word 0.
    for (int word = kChecksumFirstWord; word <= kChecksumLastWord; ++word)
        sum ^= qFromLittleEndian<quint32>(bytes.constData() + word * 4);
    return sum;
}

void applySaveFixups(_FILEDATA &record)
{
    // Set before the checksum, because this flag is word 112 and is covered by it.
    record.osd_plate_flag = record.plate8[0] != 0 ? 1 : 0;
    record.checksum = 0;
    record.checksum = computeSettingChecksum(record);
}

void fillDefaultSettings(_FILEDATA &record)
{
    // Gives the text fields their zero padding; the loop below fills in just the integer fields.
    std::memset(&record, 0, sizeof record);
    for (const SettingField &field : settingFields()) {
        if (field.type != SettingFieldType::Text)
            setSettingFieldNumber(record, field, field.defaultValue);
    }
    setSettingText(record.model_name, "QX410");
    setSettingText(record.plate8, "Torva");
    setSettingText(record.stmode_ssid, "ZefaAP01");
    setSettingText(record.wifi_ssid, networkNameNow());
    setSettingText(record.wifi_password,
        defaultPassword(RecordSettingsKeys::defaultWifiPassword, RecordSettingsKeys::shippedWifiPassword));
    setSettingText(record.stmode_pass,
        defaultPassword(
            RecordSettingsKeys::defaultStationPassword, RecordSettingsKeys::shippedStationPassword));
}
