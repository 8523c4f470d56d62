#include "SettingFieldRules.h"

#include <QStringList>

#include <vector>

namespace {

// Inclusive ranges and single values; a value is allowed when any piece holds it.
struct Piece
{
    qint64 low;
    qint64 high;
};

struct NumberRule
{
    const char *name;
    std::vector<Piece> pieces;
};

Piece only(qint64 value)
{
    return { value, value };
}

std::vector<Piece> values(std::initializer_list<qint64> list)
{
    std::vector<Piece> pieces;
    for (qint64 value : list)
        pieces.push_back(only(value));
    return pieces;
}

std::vector<Piece> parkingVoltages()
{
    std::vector<Piece> pieces = values({ 0, 1, 10000 });
    for (qint64 millivolts = 11500; millivolts <= 12400; millivolts += 100)
        pieces.push_back(only(millivolts));
    return pieces;
}

const std::vector<Piece> kFlag = { { 0, 1 } };
// An impact threshold typed in g (0.05 to 1.5), or 0 for an empty field.
const std::vector<Piece> kThreshold = { only(0), { 5, 150 } };
// Each share of the card at least 10 percent, so at most 80.
const std::vector<Piece> kShare = { { 10, 80 } };
const std::vector<qint64> kKmhSpeeds = { 0, 50, 60, 70, 80, 90, 100 };
const std::vector<qint64> kMphSpeeds = { 0, 30, 40, 45, 50, 55, 60 };

const std::vector<NumberRule> &numberRules()
{
    static const std::vector<NumberRule> rules = {
        { "vid_brightness", { { 0, 4 } } },
        { "vid_brightness_R", { { 0, 4 } } },
        { "flicker_50Hz", kFlag },
        { "g_sensor_enable", kFlag },
        { "gsen_x_threshold", kThreshold },
        { "gsen_y_threshold", kThreshold },
        { "gsen_z_threshold", kThreshold },
        { "parkmode_x_threshold", kThreshold },
        { "parkmode_y_threshold", kThreshold },
        { "parkmode_z_threshold", kThreshold },
        { "always_mode_timeout", values({ 0, 10, 30, 60, 120, 180, 300, 420, 600 }) },
        { "ledoff", kFlag },
        { "CableVoltCorr", { { 1, 7 } } },
        { "parking_off_volt", parkingVoltages() },
        { "parking_off_time", values({ 0, 3, 6, 9, 12, 24, 36, 48 }) },
        { "ir_led_R", kFlag },
        { "nodriving_day", { { 0, 7 } } },
        { "speed_disp_unit", kFlag },
        { "osd_speed_flag", kFlag },
        { "NightTime", kFlag },
        { "time_gmt", { { 0, 33 } } },
        { "summer_time", kFlag },
        { "sd_mem_always_ratio", kShare },
        { "sd_mem_event_ratio", kShare },
        { "sd_mem_motion_ratio", kShare },
        { "AutoFormat", { { 0, 4 } } },
        { "wifi_on_start", kFlag },
        { "wifi_channel", { { 0, 13 } } },
        { "motionCValue_1080P", { { 0, 5 } } },
        { "motionCValue_720P", { { 0, 5 } } },
        { "ADAS_LDWS_Sens", { { 0, 2 } } },
        { "ADAS_FCWS_Sens", { { 0, 2 } } },
        { "aud_input_vol", { { 0, 3 } } },
        { "aud_output_vol", { { 0, 3 } } },
        { "Language", { { 0, 11 } } },
        { "alarm_ontime_flag", kFlag },
    };
    return rules;
}

bool isSpeedField(const SettingField &field)
{
    return qstrcmp(field.name, "ADAS_LDWS_Speed") == 0 || qstrcmp(field.name, "ADAS_FCWS_Speed") == 0;
}

QString describe(const std::vector<Piece> &pieces)
{
    QStringList parts;
    for (const Piece &piece : pieces) {
        parts << (piece.low == piece.high ? QString::number(piece.low)
                                          : QStringLiteral("%1 to %2").arg(piece.low).arg(piece.high));
    }
    return parts.size() == 1 ? parts.first() : QStringLiteral("one of ") + parts.join(QStringLiteral(", "));
}

std::optional<QString> refusal(const SettingField &field, qint64 value, const std::vector<Piece> &pieces,
    const QString &note = QString())
{
    for (const Piece &piece : pieces) {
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
    for (const char c : text) {
        if (c < '!' || c > '~')
            return false;
    }
    return true;
}

bool lettersAndDigits(const QByteArray &text)
{
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

QString textRefusal(const SettingField &field, const QString &what)
{
    return QStringLiteral("%1 refused: %2").arg(QLatin1String(field.name), what);
}

} // namespace

bool settingFieldComputedOnSave(const SettingField &field)
{
    return qstrcmp(field.name, "checksum") == 0 || qstrcmp(field.name, "osd_plate_flag") == 0;
}

std::optional<QString> settingNumberRefusal(const SettingField &field, qint64 value, const _FILEDATA &record)
{
    if (isSpeedField(field)) {
        const bool miles = record.speed_disp_unit == 1;
        std::vector<Piece> pieces;
        for (qint64 speed : miles ? kMphSpeeds : kKmhSpeeds)
            pieces.push_back(only(speed));
        return refusal(field, value, pieces, miles ? QStringLiteral(" (mi/h)") : QStringLiteral(" (km/h)"));
    }
    for (const NumberRule &rule : numberRules()) {
        if (qstrcmp(rule.name, field.name) == 0)
            return refusal(field, value, rule.pieces);
    }
    return std::nullopt;
}

std::optional<QString> settingTextRefusal(const SettingField &field, const QByteArray &text, bool raw)
{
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
        const int least = ssid ? 5 : 8;
        if (text.size() < least || !printableAscii(text)) {
            return textRefusal(field,
                QStringLiteral("%1 to %2 printable ASCII characters without spaces")
                    .arg(least)
                    .arg(field.width));
        }
    }
    return std::nullopt;
}
