/*
 * Describes the members of the settings record in a table, so that code can find a field by name
 * and read or write it without naming the struct member. A caller gets a field from settingFields
 * or findSettingField and hands it, with a record, to the number or text accessors, which reach
 * the bytes through the field's offset. The accessors rely on the type being right and the setters
 * do not report bad input, so values should be checked before they are stored.
 */
#include "SettingFields.h"

#include <cstring>
#include <limits>

namespace {

// Builds a table row from a member's name. The lookup text, offset and width all come from that
// one name, so they cannot disagree, and a name that is not a member fails to compile. The type is
// not checked against the member, so it must be chosen by hand to match. The kept and value
// arguments go into the row as given; no accessor below reads them.
#define TRV_FIELD(name, type, kept, value)                                                                   \
    SettingField                                                                                             \
    {                                                                                                        \
#name, int(offsetof(_FILEDATA, name)), int(sizeof(_FILEDATA::name)), SettingFieldType::type, kept,   \
            value                                                                                            \
    }

// The type column decides how the same four bytes are read: S32 rows can hold negative numbers,
// U32 rows cannot. The accessors go by offset, so the row order matters only to callers that walk
// the list.
const std::vector<SettingField> kFields = {
    TRV_FIELD(cfg_ver, U32, true, 22310),
    TRV_FIELD(checksum, U32, false, 65535),
    TRV_FIELD(model_name, Text, true, 0),
    TRV_FIELD(vid_enc_bitrate, U32, true, 1),
    TRV_FIELD(vid_enc_bitrate_R, U32, true, 1),
    TRV_FIELD(vid_brightness, U32, false, 2),
    TRV_FIELD(vid_brightness_R, U32, false, 2),
    TRV_FIELD(super_night_vision, U32, true, 0),
    TRV_FIELD(flip_video, U32, true, 0),
    TRV_FIELD(flicker_50Hz, U32, false, 0),
    TRV_FIELD(dummy_11, S32, true, 0),
    TRV_FIELD(dummy_12, S32, true, 0),
    TRV_FIELD(dummy_13, S32, true, 0),
    TRV_FIELD(g_sensor_enable, U32, false, 1),
    TRV_FIELD(gsen_x_threshold, S32, false, 50),
    TRV_FIELD(gsen_y_threshold, S32, false, 45),
    TRV_FIELD(gsen_z_threshold, S32, false, 45),
    TRV_FIELD(parkmode_x_threshold, S32, false, 8),
    TRV_FIELD(parkmode_y_threshold, S32, false, 8),
    TRV_FIELD(parkmode_z_threshold, S32, false, 8),
    TRV_FIELD(dummy_21, S32, true, 0),
    TRV_FIELD(dummy_22, S32, true, 0),
    TRV_FIELD(dummy_23, S32, true, 0),
    TRV_FIELD(always_mode_timeout, U32, false, 10),
    TRV_FIELD(ledoff, U32, false, 0),
    TRV_FIELD(ledoff_rear, U32, true, 0),
    TRV_FIELD(CableVoltCorr, U32, false, 4),
    TRV_FIELD(parking_off_volt, U32, false, 12100),
    TRV_FIELD(parking_off_time, U32, false, 0),
    TRV_FIELD(parking_ext_power, U32, true, 0),
    TRV_FIELD(plate8, Text, false, 0),
    TRV_FIELD(ir_led_R, U32, false, 0),
    TRV_FIELD(nodriving_day, U32, false, 0),
    TRV_FIELD(speed_disp_unit, U32, false, 0),
    TRV_FIELD(osd_speed_flag, S32, false, 1),
    TRV_FIELD(SaveDuration, U32, true, 1),
    TRV_FIELD(NightTime, U32, false, 0),
    TRV_FIELD(time_gmt, S32, false, 28),
    TRV_FIELD(summer_time, U32, false, 0),
    TRV_FIELD(ongps_flag, U32, true, 1),
    TRV_FIELD(dummy_41, S32, true, 0),
    TRV_FIELD(dummy_42, S32, true, 0),
    TRV_FIELD(sd_mem_always_ratio, U32, false, 70),
    TRV_FIELD(sd_mem_event_ratio, U32, false, 10),
    TRV_FIELD(sd_mem_motion_ratio, U32, false, 20),
    TRV_FIELD(AutoFormat, U32, false, 2),
    TRV_FIELD(dummy_51, S32, true, 0),
    TRV_FIELD(dummy_52, S32, true, 0),
    TRV_FIELD(dummy_53, S32, true, 0),
    TRV_FIELD(dummy_54, S32, true, 0),
    TRV_FIELD(dummy_55, S32, true, 0),
    TRV_FIELD(dummy_56, S32, true, 0),
    TRV_FIELD(wifi_on_start, U32, false, 0),
    TRV_FIELD(wifi_channel, U32, false, 0),
    TRV_FIELD(wifi_ssid, Text, false, 0),
    TRV_FIELD(wifi_password, Text, false, 0),
    TRV_FIELD(wifi_stmode, U32, true, 0),
    TRV_FIELD(wifi_off_time, U32, true, 5),
    TRV_FIELD(stmode_ssid, Text, true, 0),
    TRV_FIELD(stmode_pass, Text, true, 0),
    TRV_FIELD(ParkingMode, U32, true, 0),
    TRV_FIELD(motionCValue_1080P, U32, false, 3),
    TRV_FIELD(motionCValue_720P, U32, false, 3),
    TRV_FIELD(motionBlock, U32, true, 96),
    TRV_FIELD(rear_motionBlock, U32, true, 96),
    TRV_FIELD(dummy_81, S32, true, 0),
    TRV_FIELD(dummy_82, S32, true, 0),
    TRV_FIELD(dummy_83, S32, true, 0),
    TRV_FIELD(dummy_84, S32, true, 0),
    TRV_FIELD(dummy_85, S32, true, 0),
    TRV_FIELD(ADAS_Car, U32, true, 0),
    TRV_FIELD(ADAS_LDWS_Sens, U32, false, 0),
    TRV_FIELD(ADAS_LDWS_Speed, U32, false, 0),
    TRV_FIELD(ADAS_FCWS_Sens, U32, false, 0),
    TRV_FIELD(ADAS_FCWS_Speed, U32, false, 0),
    TRV_FIELD(ADAS_FCMD_Enable, U32, true, 1),
    TRV_FIELD(ADAS_FCMD_Sens, U32, true, 1),
    TRV_FIELD(vibrator, U32, true, 2),
    TRV_FIELD(dummy_91, S32, true, 0),
    TRV_FIELD(dummy_92, S32, true, 0),
    TRV_FIELD(aud_input_vol, U32, false, 3),
    TRV_FIELD(aud_output_vol, U32, false, 2),
    TRV_FIELD(Language, U32, false, 1),
    TRV_FIELD(alarm_ontime_flag, U32, false, 1),
    TRV_FIELD(dummy_a1, S32, true, 0),
    TRV_FIELD(dummy_a2, S32, true, 0),
    TRV_FIELD(dummy_a3, S32, true, 0),
    TRV_FIELD(dummy_a4, S32, true, 0),
    TRV_FIELD(dummy_a5, S32, true, 0),
    TRV_FIELD(dummy_a6, S32, true, 0),
    TRV_FIELD(lcd_autopoweroff, U32, true, 2),
    TRV_FIELD(lcd_brightness, U32, true, 2),
    TRV_FIELD(lcd_screensaver, U32, true, 0),
    TRV_FIELD(lcd_pip_mode, U32, true, 0),
    TRV_FIELD(lcd_nightmode, U32, true, 1),
    TRV_FIELD(disp_segment_mode, U32, true, 1),
    TRV_FIELD(osd_option, U32, true, 0),
    TRV_FIELD(osd_plate_flag, U32, false, 0),
    TRV_FIELD(safe_temp_mode_on, U32, true, 1),
    TRV_FIELD(dummy_b1, S32, true, 0),
    TRV_FIELD(rec_use_bitrate, U32, true, 0),
    TRV_FIELD(rec_f_bitrate, U32, true, 9216),
    TRV_FIELD(rec_r_bitrate, U32, true, 7168),
    TRV_FIELD(g_table_drive, U32, true, 2),
    TRV_FIELD(g_table_park, U32, true, 2),
    TRV_FIELD(debug_mode, U32, true, 1),
    TRV_FIELD(dummy_c1, S32, true, 0),
    TRV_FIELD(dummy_c2, S32, true, 0),
    TRV_FIELD(dummy_c3, S32, true, 0),
    TRV_FIELD(dummy_c4, S32, true, 0),
};

#undef TRV_FIELD

// Offsets are in bytes, so the record is viewed as chars before adding; adding to the record
// pointer itself would step by whole records.
const char *fieldAddress(const _FILEDATA &record, const SettingField &field)
{
    return reinterpret_cast<const char *>(&record) + field.offset;
}

// The writable twin of the function above, chosen when the record is not const.
char *fieldAddress(_FILEDATA &record, const SettingField &field)
{
    return reinterpret_cast<char *>(&record) + field.offset;
}

} // namespace

// Hands out the shared table itself, so references and pointers to its rows stay valid while the
// program runs.
const std::vector<SettingField> &settingFields()
{
    return kFields;
}

// The name must match in full and in case: "wifi_SSID" finds nothing and gives null. The result
// points into the table and is not the caller's to delete.
const SettingField *findSettingField(QStringView name)
{
    for (const SettingField &field : kFields) {
        if (name == QLatin1String(field.name))
            return &field;
    }
    return nullptr;
}

// Returns a 64-bit number so that both types fit without loss. Four bytes of 0xFF read as -1 from
// an S32 field and as 4294967295 from a U32 field.
qint64 settingFieldNumber(const _FILEDATA &record, const SettingField &field)
{
    // This check disappears in release builds, where a text field would have its first four
    // characters read as a number.
    Q_ASSERT(field.type != SettingFieldType::Text);
    if (field.type == SettingFieldType::S32) {
        qint32 value;
        // Copying the bytes avoids reading the record through a pointer of another type and needs
        // no particular alignment.
        std::memcpy(&value, fieldAddress(record, field), sizeof value);
        return value;
    }
    quint32 value;
    std::memcpy(&value, fieldAddress(record, field), sizeof value);
    return value;
}

// Stores the value without a range check, so call settingFieldAccepts first.
void setSettingFieldNumber(_FILEDATA &record, const SettingField &field, qint64 value)
{
    Q_ASSERT(field.type != SettingFieldType::Text);
    // The conversion keeps the low 32 bits, which serves both types: -1 becomes 0xFFFFFFFF and
    // reads back as -1 from an S32 field. A value that is too large wraps, so 4294967296 would be
    // stored as 0.
    const quint32 word = quint32(value);
    std::memcpy(fieldAddress(record, field), &word, sizeof word);
}

// Tests only whether the number fits the field's 32 bits; the narrower limits of each setting are
// in settingNumberRefusal. For example, 5 fits vid_brightness here, though its rule stops at 4.
bool settingFieldAccepts(const SettingField &field, qint64 value)
{
    switch (field.type) {
    case SettingFieldType::U32:
        return value >= 0 && value <= qint64(std::numeric_limits<quint32>::max());
    case SettingFieldType::S32:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    case SettingFieldType::Text:
        // No number suits a text field, so it leaves the switch for the shared false below.
        break;
    }
    return false;
}

QByteArray settingFieldText(const _FILEDATA &record, const SettingField &field)
{
    Q_ASSERT(field.type == SettingFieldType::Text);
    const char *text = fieldAddress(record, field);
    // A text that fills the field has no terminating zero, so the search for one stops at the
    // width and does not run on into the next member. The bytes are copied, so the result outlives
    // the record.
    return QByteArray(text, int(qstrnlen(text, uint(field.width))));
}

// Stores the bytes and pads with zeros. An empty text clears the field.
void setSettingFieldText(_FILEDATA &record, const SettingField &field, const QByteArray &text)
{
    Q_ASSERT(field.type == SettingFieldType::Text);
    char *target = fieldAddress(record, field);
    // A longer text is cut to the width without notice; settingTextRefusal reports that case
    // beforehand.
    const int length = qMin(field.width, int(text.size()));
    std::memcpy(target, text.constData(), size_t(length));
    // Zeroing the rest keeps the end of a longer old text from showing through: in a field of 8
    // bytes, writing "AB" over "12345678" leaves AB and six zeros, where otherwise "AB345678"
    // would be read back. When the text fills the field, nothing is left to clear.
    std::memset(target + length, 0, size_t(field.width - length));
}
