/*
 * Keeps one table of the values each number field may take and answers from it which items a
 * control lists, which item a stored value selects and why an entry is refused. A rule holds
 * either choices or ranges; checks turn choices into one-value ranges, so a single routine judges
 * both kinds. For the warning speeds the record's unit picks between two lists, which is why some
 * functions also take the record. Text fields have no rule here and are checked by name instead.
 * An empty optional means the value is accepted.
 */
#include "SettingFieldRules.h"

#include "AdasSpeeds.h"

#include <QStringList>

namespace {

using Ranges = std::vector<SettingRange>;

const Ranges kFlag = { { 0, 1 } };
// An impact threshold typed in g (0.05 to 1.5), or 0 for an empty field.
const Ranges kThreshold = { { 0, 0 }, { 5, 150 } };
// Each share of the card at least 10 percent, so at most 80.
const Ranges kShare = { { 10, 80 } };

// The order matters, because the rule for parking_off_volt names its fallback by position: three
// special values take positions 0 to 2, 11500 is at 3, and so 12000 is at 8. Inserting a value
// before 12000 means changing that fallback too.
std::vector<qint64> parkingVoltages()
{
    // 0 not used, 1 automatic, 10000 external power, then 11.5 V to 12.4 V in millivolts.
    std::vector<qint64> values = { 0, 1, 10000 };
    // The upper bound is included, giving ten voltages at positions 3 to 12.
    for (qint64 millivolts = 11500; millivolts <= 12400; millivolts += 100)
        values.push_back(millivolts);
    return values;
}

std::vector<qint64> speeds(const std::array<qint32, kAdasSpeedCount> &table)
{
    return std::vector<qint64>(table.begin(), table.end());
}

// With -1 as fallback, a stored value outside the range selects no item instead of passing for a
// valid one.
SettingFieldRule range(const char *name, const char *titleKey, Ranges ranges)
{
    return { name, titleKey, {}, std::move(ranges), -1 };
}

// fallbackItem is a position in values, not a value: for always_mode_timeout, 2 means the third
// entry, 30 seconds.
SettingFieldRule choice(const char *name, const char *titleKey, std::vector<qint64> values, int fallbackItem)
{
    return { name, titleKey, std::move(values), {}, fallbackItem };
}

// Offered in km/h or in mi/h, as the record's speed unit says; an unknown value shows as not used.
SettingFieldRule speedChoice(const char *name, const char *titleKey)
{
    // Both lists have the same length and order, so one position means the same setting in either
    // unit.
    return { name, titleKey, speeds(kAdasSpeedsKmh), {}, 0, speeds(kAdasSpeedsMph) };
}

// Only the exact value 1 counts as mi/h; a record holding 2 gets the km/h lists.
bool inMiles(const _FILEDATA &record)
{
    return record.speed_disp_unit == kSpeedUnitMph;
}

// Built at program start from the constants above, so those must stay defined before it. The table
// is const, which keeps pointers to its rules valid for the rest of the run. A field without a row
// here gets no limits from settingNumberRefusal.
const std::vector<SettingFieldRule> kRules = {
    range("vid_brightness", "setting.video.front_setting", { { 0, 4 } }),
    range("vid_brightness_R", "setting.video.rear_setting", { { 0, 4 } }),
    range("flicker_50Hz", "setting.aux.country_ac_power_setting", kFlag),
    range("g_sensor_enable", "setting.basic.enable_gsensor", kFlag),
    range("gsen_x_threshold", "setting.basic.driving_impact_sensitivity", kThreshold),
    range("gsen_y_threshold", "setting.basic.driving_impact_sensitivity", kThreshold),
    range("gsen_z_threshold", "setting.basic.driving_impact_sensitivity", kThreshold),
    range("parkmode_x_threshold", "setting.basic.parking_impact_sensitivity", kThreshold),
    range("parkmode_y_threshold", "setting.basic.parking_impact_sensitivity", kThreshold),
    range("parkmode_z_threshold", "setting.basic.parking_impact_sensitivity", kThreshold),
    // Seconds before parking mode; an unknown value shows as 30 seconds.
    choice("always_mode_timeout", "setting.basic.auto_parking_waiting_time",
        { 0, 10, 30, 60, 120, 180, 300, 420, 600 }, 2),
    range("ledoff", "setting.basic.front_LED_settings", kFlag),
    range("CableVoltCorr", "setting.basic.cable_voltage_loss", { { 1, 7 } }),
    // An unknown voltage shows as 12.0 V.
    choice("parking_off_volt", "setting.basic.set_voltage", parkingVoltages(), 8),
    // Hours; an unknown time shows as not used.
    choice("parking_off_time", "setting.basic.set_timer", { 0, 3, 6, 9, 12, 24, 36, 48 }, 0),
    range("ir_led_R", "setting.basic.rear_LED_settings", kFlag),
    range("nodriving_day", "setting.gps.weekly_alarm", { { 0, 7 } }),
    range("speed_disp_unit", "setting.gps.speed_display", kFlag),
    range("osd_speed_flag", "setting.gps.osd_speed_display", kFlag),
    range("NightTime", "setting.gps.gps_on_parking_mode", kFlag),
    range("time_gmt", "setting.gps.timezone_setting", { { 0, 33 } }),
    range("summer_time", "summerTime", kFlag),
    range("sd_mem_always_ratio", "setting.aux.sdcard_capacity", kShare),
    range("sd_mem_event_ratio", "setting.aux.sdcard_capacity", kShare),
    range("sd_mem_motion_ratio", "setting.aux.sdcard_capacity", kShare),
    range("AutoFormat", "setting.aux.auto_format_alarm", { { 0, 4 } }),
    range("wifi_on_start", "setting.aux.wifi_start", kFlag),
    range("wifi_channel", "setting.aux.wifi_channel", { { 0, 13 } }),
    range("motionCValue_1080P", "setting.aux.front_sensitivity", { { 0, 5 } }),
    range("motionCValue_720P", "setting.aux.rear_sensitivity", { { 0, 5 } }),
    range("ADAS_LDWS_Sens", "setting.adas.ldws_sensitivity", { { 0, 2 } }),
    speedChoice("ADAS_LDWS_Speed", "setting.adas.ldws_speed"),
    range("ADAS_FCWS_Sens", "setting.adas.fcws_sensitivity", { { 0, 2 } }),
    speedChoice("ADAS_FCWS_Speed", "setting.adas.fcws_speed"),
    range("aud_input_vol", "setting.aux.mic_volume", { { 0, 3 } }),
    range("aud_output_vol", "setting.aux.speaker_volume", { { 0, 3 } }),
    range("Language", "setting.aux.voice_guidance_lang_setting", { { 0, 11 } }),
    range("alarm_ontime_flag", "setting.aux.enable_hourly_alarm", kFlag),
};

// Words the allowed values for a refusal: { 0, 4 } alone gives "0 to 4", while the threshold
// pieces { 0, 0 } and { 5, 150 } give "one of 0, 5 to 150".
QString describe(const Ranges &pieces)
{
    QStringList parts;
    for (const SettingRange &piece : pieces) {
        parts << (piece.low == piece.high ? QString::number(piece.low)
                                          : QStringLiteral("%1 to %2").arg(piece.low).arg(piece.high));
    }
    return parts.size() == 1 ? parts.first() : QStringLiteral("one of ") + parts.join(QStringLiteral(", "));
}

// Each choice becomes a range whose ends are equal, so refusal() can test it like any other and
// describe() prints it as a single number.
Ranges rangesOf(const std::vector<qint64> &values)
{
    Ranges pieces;
    for (qint64 value : values)
        pieces.push_back({ value, value });
    return pieces;
}

// One matching piece is enough to accept the value. For example, gsen_x_threshold=3 lies in the
// gap between 0 and 5 and gives "gsen_x_threshold=3 refused: allowed one of 0, 5 to 150". The note
// is appended as it is, so it has to bring its own leading space.
std::optional<QString> refusal(
    const SettingField &field, qint64 value, const Ranges &pieces, const QString &note = QString())
{
    for (const SettingRange &piece : pieces) {
        if (value >= piece.low && value <= piece.high)
            return std::nullopt;
    }
    return QStringLiteral("%1=%2 refused: allowed %3%4")
        .arg(QLatin1String(field.name))
        .arg(value)
        .arg(describe(pieces), note);
}

// The printable ASCII characters without the space, as the Wi-Fi fields accept them.
bool printableAscii(const QByteArray &text)
{
    // A byte above 127 fails on either kind of char: where char is signed it is negative and below
    // '!', where unsigned it is above '~'. An empty text passes, so the caller has to check the
    // length.
    for (const char c : text) {
        if (c < '!' || c > '~')
            return false;
    }
    return true;
}

// Compares against explicit ASCII ranges, so the result does not depend on the locale. An empty
// text passes, which lets a plate be cleared.
bool lettersAndDigits(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// The message names the field and the reason but not the text itself, so a refused Wi-Fi password
// is not repeated in it.
QString textRefusal(const SettingField &field, const QString &what)
{
    return QStringLiteral("%1 refused: %2").arg(QLatin1String(field.name), what);
}

} // namespace

const std::vector<SettingFieldRule> &settingFieldRules()
{
    return kRules;
}

// The match is exact and case-sensitive. The pointer refers into the shared table, so the caller
// must not delete it.
const SettingFieldRule *findSettingFieldRule(const char *name)
{
    for (const SettingFieldRule &rule : kRules) {
        if (qstrcmp(rule.name, name) == 0)
            return &rule;
    }
    return nullptr;
}

std::vector<qint64> settingChoiceValues(const SettingFieldRule &rule)
{
    // Choices win over ranges, and a rule with neither yields an empty list.
    if (!rule.choices.empty() || rule.ranges.empty())
        return rule.choices;
    std::vector<qint64> values;
    // Only the first range is expanded: { 10, 80 } gives 71 values with 10 at position 0, while a
    // threshold rule gives just the value 0, as its second range is not looked at.
    for (qint64 value = rule.ranges.front().low; value <= rule.ranges.front().high; ++value)
        values.push_back(value);
    return values;
}

std::vector<qint64> settingChoiceValues(const SettingFieldRule &rule, const _FILEDATA &record)
{
    // A rule without a mi/h list ignores the record's unit and falls back to the plain lookup.
    return !rule.milesChoices.empty() && inMiles(record) ? rule.milesChoices : settingChoiceValues(rule);
}

namespace {

// Returns the first position that holds the value. With the parking voltages, 12100 gives 9, while
// an unlisted 12150 gives the fallback 8, which shows as 12.0 V.
int itemAmong(const std::vector<qint64> &values, qint64 value, int fallbackItem)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return int(i);
    }
    return fallbackItem;
}

} // namespace

// Without a record, a speed is looked up in the km/h list: 60 gives position 2 here, but position
// 6 in the overload below when the record is in mi/h.
int settingChoiceItem(const SettingFieldRule &rule, qint64 value)
{
    return itemAmong(settingChoiceValues(rule), value, rule.fallbackItem);
}

int settingChoiceItem(const SettingFieldRule &rule, qint64 value, const _FILEDATA &record)
{
    return itemAmong(settingChoiceValues(rule, record), value, rule.fallbackItem);
}

// The lists are built on the first call and live until the program ends, so the returned reference
// can be kept.
const std::vector<qint64> &adasSpeedChoices(bool miles)
{
    static const std::vector<qint64> kmh = speeds(kAdasSpeedsKmh);
    static const std::vector<qint64> mph = speeds(kAdasSpeedsMph);
    return miles ? mph : kmh;
}

bool settingFieldComputedOnSave(const SettingField &field)
{
    return qstrcmp(field.name, "checksum") == 0 || qstrcmp(field.name, "osd_plate_flag") == 0;
}

// A field without a rule is accepted whatever the value, so whether the number fits the field's
// type has to be checked separately with settingFieldAccepts.
std::optional<QString> settingNumberRefusal(const SettingField &field, qint64 value, const _FILEDATA &record)
{
    const SettingFieldRule *rule = findSettingFieldRule(field.name);
    if (!rule)
        return std::nullopt;
    // The unit is read from the record as it stands, so a caller changing both unit and speed must
    // store the unit first. ADAS_LDWS_Speed=30 is accepted in a mi/h record and refused in a km/h
    // one; the note tells the user which unit applied.
    if (!rule->milesChoices.empty()) {
        return refusal(field, value, rangesOf(settingChoiceValues(*rule, record)),
            inMiles(record) ? QStringLiteral(" (mi/h)") : QStringLiteral(" (km/h)"));
    }
    return refusal(field, value, rule->choices.empty() ? rule->ranges : rangesOf(rule->choices));
}

std::optional<QString> settingTextRefusal(const SettingField &field, const QByteArray &text, bool raw)
{
    // Counted in bytes, not characters. A text that fills the whole width is allowed, as the
    // stored form needs no terminating zero. This comes before the raw test because no mode may
    // exceed the field.
    if (text.size() > field.width)
        return textRefusal(
            field, QStringLiteral("%1 bytes, at most %2 fit").arg(text.size()).arg(field.width));
    if (raw)
        return std::nullopt;
    const QLatin1String name(field.name);
    if (name == QLatin1String("plate8") && !lettersAndDigits(text))
        return textRefusal(field, QStringLiteral("ASCII letters and digits only, at most 8"));
    const bool ssid = name == QLatin1String("wifi_ssid");
    if (ssid || name == QLatin1String("wifi_password")) {
        // A text that is too short and one with a bad character get the same message, which states
        // both conditions. An empty name or password is therefore refused here unless raw is set.
        const int least = ssid ? 5 : 8;
        if (text.size() < least || !printableAscii(text)) {
            return textRefusal(field,
                QStringLiteral("%1 to %2 printable ASCII characters without spaces")
                    .arg(least)
                    .arg(field.width));
        }
    }
    // Other text fields, such as stmode_ssid, are held to their width alone.
    return std::nullopt;
}
