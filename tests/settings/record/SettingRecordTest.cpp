/*
 * Pins down the 500-byte settings record: where fields lie, what the defaults hold, how the fixups
 * derive checksum and plate flag, and how a record survives the trip through a file. Many checks
 * use raw byte positions, so a moved field is noticed even if reading and writing still agree with
 * each other. Fixups are a separate step that callers run before saving. The last test covers the
 * lookup of time zone indexes.
 */
#include "SettingRecord.h"
#include "RecordSettingsKeys.h"
#include "SettingFields.h"
#include "SettingFile.h"
#include "TimeZones.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTime>
#include <QtEndian>

#include <gtest/gtest.h>

#include <ctime>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed conversion is recorded but the record is still returned, as gtest's ASSERT macros
// cannot be used in a function that returns a value.
_FILEDATA recordFrom(const QByteArray &bytes)
{
    _FILEDATA record;
    EXPECT_TRUE(recordFromBytes(bytes, record));
    return record;
}

// Indexes count 32-bit words, so word 2 starts at byte 8. They must stay within 0 to 124, as 125
// words make up the 500 bytes.
QByteArray wordBytes(std::initializer_list<std::pair<int, quint32>> words)
{
    QByteArray bytes(kSettingRecordSize, '\0');
    for (const auto &[index, value] : words)
        qToLittleEndian(value, bytes.data() + index * 4);
    return bytes;
}

} // namespace

TEST(SettingRecord, FieldTableCoversTheRecordInFileOrder)
{
    int offset = 0;
    for (const SettingField &field : settingFields()) {
        // Each field must start where the one before it ends, so a gap, an overlap or a swapped
        // pair shows at the first field it moves.
        EXPECT_EQ(field.offset, offset) << field.name;
        // Comparing addresses also catches a duplicate name, since the lookup can return only one
        // of the two entries.
        EXPECT_EQ(findSettingField(QString::fromLatin1(field.name)), &field);
        offset += field.width;
    }
    EXPECT_EQ(offset, kSettingRecordSize);
    EXPECT_EQ(findSettingField(u"no_such_field"), nullptr);
}

TEST(SettingRecord, DefaultFileStartsWithVersionPlaceholderAndModel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
    const QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 500);
    // The first word is 0x5726, or 22310, stored low byte first. The second, the checksum's place,
    // holds 65535 and not a computed sum.
    EXPECT_EQ(
        bytes.left(20), QByteArray::fromHex("26570000ffff0000") + QByteArray("QX410") + QByteArray(7, '\0'));

    const _FILEDATA record = recordFrom(bytes);
    // The flag is 0 although the plate holds text: the default file is written without the save
    // fixups, which would set it to 1.
    EXPECT_EQ(record.osd_plate_flag, 0u);
    EXPECT_EQ(record.time_gmt, 28);
    EXPECT_EQ(record.parking_off_volt, 12100u);
    EXPECT_EQ(record.rec_r_bitrate, 7168u);
    EXPECT_EQ(bytes.mid(128, 8), QByteArray("Torva") + QByteArray(3, '\0'));
    EXPECT_EQ(bytes.mid(268, 16), QByteArray("ZefaAP01") + QByteArray(8, '\0'));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^TorvaV-[0-5]\\d[0-5]\\d$"))
                    .match(QString::fromLatin1(settingText(record.wifi_ssid)))
                    .hasMatch());
    // The name starts at byte 228 and has 11 characters, seven of prefix and four digits, which
    // leaves 5 of its 16 bytes as zeros.
    EXPECT_EQ(bytes.mid(228 + 11, 5), QByteArray(5, '\0'));
}

TEST(SettingRecord, NetworkNameIsMinuteThenSecondOfTheLocalClock)
{
    // Only a fill that stays within one second of the clock can be compared; retry until one does.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // If the clock shows the same second before and after the fill, the fill must have used
        // that second too.
        const QTime before = QTime::currentTime();
        _FILEDATA record;
        fillDefaultSettings(record);
        const QTime after = QTime::currentTime();
        if (before.minute() != after.minute() || before.second() != after.second())
            continue;
        const QByteArray expected
            = QString::asprintf("TorvaV-%02d%02d", before.minute(), before.second()).toLatin1();
        EXPECT_EQ(QByteArray(record.wifi_ssid, 16), expected + QByteArray(16 - 11, '\0'));
        return;
    }
    FAIL() << "the clock never stayed within one second";
}

TEST(SettingRecord, DefaultPasswordsComeFromTheProgramSettings)
{
    // These are stored program settings, so the test removes its keys again. EXPECT is used up to
    // that point because ASSERT could leave before the cleanup.
    QSettings settings;
    settings.setValue(QLatin1String(RecordSettingsKeys::defaultWifiPassword), QStringLiteral("wifi-secret"));
    settings.setValue(
        QLatin1String(RecordSettingsKeys::defaultStationPassword), QStringLiteral("0123456789abcdefXYZ"));
    _FILEDATA record;
    fillDefaultSettings(record);
    EXPECT_EQ(QByteArray(record.wifi_password, 16), QByteArray("wifi-secret") + QByteArray(5, '\0'));
    // The 19 characters are cut to the field's 16 with no room for a closing zero, hence the
    // comparison of raw bytes.
    EXPECT_EQ(QByteArray(record.stmode_pass, 16), QByteArray("0123456789abcdef"));

    // Without a configured value the camera's shipped passwords apply.
    settings.remove(QLatin1String(RecordSettingsKeys::defaultWifiPassword));
    settings.remove(QLatin1String(RecordSettingsKeys::defaultStationPassword));
    // The same record is filled again, so nothing of the longer passwords may show through.
    fillDefaultSettings(record);
    EXPECT_EQ(settingText(record.wifi_password), QByteArray("48205739"));
    EXPECT_EQ(settingText(record.stmode_pass), QByteArray("kestub46"));
}

TEST(SettingRecord, ChecksumIsTheXorOfWordsOneToLast)
{
    _FILEDATA record = recordFrom(wordBytes({ { 0, 22310 } }));
    applySaveFixups(record);
    EXPECT_EQ(record.checksum, 0u);

    // The stale 77 must be left out of the sum and then overwritten.
    record = recordFrom(wordBytes({ { 0, 0xdeadbeef }, { 1, 77 } }));
    applySaveFixups(record);
    EXPECT_EQ(record.checksum, 0u) << "neither cfg_ver nor the old checksum counts";

    record = recordFrom(wordBytes({ { 2, 1 }, { 3, 3 } }));
    EXPECT_EQ(QByteArray(record.model_name, 8), QByteArray::fromHex("0100000003000000"));
    applySaveFixups(record);
    // 1 xor 3 is 2. The plate is empty here, so its flag is 0 and adds nothing.
    EXPECT_EQ(record.checksum, 2u);
}

TEST(SettingRecord, PlateFlagFollowsThePlate)
{
    _FILEDATA record;
    fillDefaultSettings(record);
    setSettingText(record.plate8, "12AB3456");
    applySaveFixups(record);
    EXPECT_EQ(recordToBytes(record).mid(128, 8), QByteArray("12AB3456"));
    EXPECT_EQ(record.osd_plate_flag, 1u);
    // Computing again over a record that already holds its checksum gives the same value, so the
    // stored one does not feed into itself.
    EXPECT_EQ(computeSettingChecksum(record), record.checksum);

    // The shorter text must clear all eight bytes, or the old plate would remain behind it.
    setSettingText(record.plate8, "");
    applySaveFixups(record);
    EXPECT_EQ(recordToBytes(record).mid(128, 8), QByteArray(8, '\0'));
    EXPECT_EQ(record.osd_plate_flag, 0u);
}

TEST(SettingRecord, EveryByteButTheFixupsTravelsBack)
{
    QByteArray original(kSettingRecordSize, '\0');
    // The fixed seed makes a failing byte show up again on the next run.
    QRandomGenerator random(20240611);
    for (char &byte : original)
        byte = char(random.bounded(256));
    // A random zero here could make the plate empty and its flag 0; the check below expects 1.
    original[128] = 'T';

    _FILEDATA record = recordFrom(original);
    applySaveFixups(record);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeSettingFile(record, path).isNull());
    const QByteArray written = readAll(path);
    ASSERT_EQ(written.size(), 500);

    for (int i = 0; i < kSettingRecordSize; ++i) {
        // Bytes 4 to 7 are the checksum, word 1, and bytes 448 to 451 the plate flag, word 112.
        const bool fixup = (i >= 4 && i < 8) || (i >= 448 && i < 452);
        if (!fixup) {
            ASSERT_EQ(written[i], original[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(qFromLittleEndian<quint32>(written.constData() + 448), 1u);
    quint32 sum = 0;
    // The flag is among these words, so the fixups must set it before they compute the sum.
    for (int word = 2; word <= 124; ++word)
        sum ^= qFromLittleEndian<quint32>(written.constData() + word * 4);
    EXPECT_EQ(qFromLittleEndian<quint32>(written.constData() + 4), sum);

    _FILEDATA reread;
    ASSERT_TRUE(readSettingFile(path, reread));
    EXPECT_EQ(recordToBytes(reread), written);
}

TEST(SettingRecord, ReadingLeavesTheRecordAloneUnlessTheFileIsOneRecord)
{
    QTemporaryDir dir;
    _FILEDATA record;
    fillDefaultSettings(record);
    const QByteArray before = recordToBytes(record);
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    QFile file(shortFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte short of a record.
    file.write(QByteArray(499, '\x55'));
    file.close();

    EXPECT_FALSE(readSettingFile(dir.filePath(QStringLiteral("missing.bin")), record));
    EXPECT_FALSE(readSettingFile(shortFile, record));
    EXPECT_EQ(recordToBytes(record), before);
}

TEST(SettingRecord, SignedFieldsStoreAllBitsOfMinusOne)
{
    _FILEDATA record;
    fillDefaultSettings(record);
    record.time_gmt = -1;
    EXPECT_EQ(recordToBytes(record).mid(160, 4), QByteArray(4, '\xff'));
    // Reading the field as unsigned would give 4294967295 here.
    EXPECT_EQ(settingFieldNumber(record, *findSettingField(u"time_gmt")), -1);
}

TEST(SettingRecord, SystemTimeZoneIndexFollowsTheSystemOffset)
{
    const QByteArray savedTz = qgetenv("TZ");
    // An unset TZ and an empty one both read as an empty array but mean different things, so
    // presence is saved separately.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    // POSIX zone strings give the offset west of UTC.
    const struct
    {
        const char *tz;
        // -1 means that the offset has no entry, as for 8:45 east.
        int index;
    } cases[] = {
        { "JST-9", 28 },
        { "IST-5:30", 22 },
        { "NPT-5:45", 23 },
        { "ACWST-8:45", -1 },
        { "NST3:30", 10 },
        { "UTC0", 14 },
        { "HST10", 2 },
    };
    for (const auto &c : cases) {
        qputenv("TZ", c.tz);
        // Makes the C library take up the changed variable; the same is needed after restoring it.
        tzset();
        EXPECT_EQ(systemTimeZoneIndex(), c.index) << c.tz;
    }
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();

    EXPECT_EQ(timeZoneLabel(28), QStringLiteral("+09:00"));
    EXPECT_EQ(timeZoneLabel(14), QStringLiteral("00:00"));
    EXPECT_EQ(timeZoneLabel(34), QString());
    // Offsets are in seconds east of UTC: -12600 gives the same index as the zone string NST3:30.
    EXPECT_EQ(timeZoneIndexForOffset(-(3 * 3600 + 30 * 60)), 10);
}
