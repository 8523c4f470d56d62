#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

// Cell texts of the drive-record tables, one plain function per rule. Texts are ASCII, built in the
// C conventions whatever the user's locale: no grouping, "." as decimal point, decimals computed in
// double precision and rounded as printf does.

// A short cell text held by value, so a table or the CSV can format a cell without allocating.
class CellText
{
public:
    CellText() = default;
    explicit CellText(std::string_view text);

    std::string_view view() const { return { m_text, m_size }; }
    QString toString() const { return QString::fromLatin1(m_text, qsizetype(m_size)); }
    bool operator==(std::string_view text) const { return view() == text; }

    void append(std::string_view text);
    void appendInt(long long value, int minDigits = 1);
    void appendFixed(double value, int decimals);
    void padLeft(std::size_t width);

private:
    char m_text[40] = {};
    std::size_t m_size = 0;
};

namespace cells {

CellText missing(); // "-"
CellText integer(long long value);

// Negative: missing; else the number.
CellText ruleA(int value);
// Negative: missing; 0 "OFF"; positive "ON".
CellText ruleB(int value);
// value / 256 with two decimals and always a sign: "+0.25", "-1.00".
CellText ruleC(int value);
// Tenths with one decimal, the whole part two wide: 125 "12.5", 5 " 0.5", -5 "-0.5", -125 "-12.5".
CellText ruleT(int value);

// 0..6: "SUN" .. "SAT"; else missing.
CellText dayOfWeek(int yoil);
// "2024/05/17" of years since 1900, month, day.
CellText date(int yearsSince1900, int month, int day);
// "08:25:10".
CellText time(int hour, int minute, int second);
// ddmm.mmmm and dddmm.mmmm from the whole and fraction parts: "3735.1234", "12701.0050".
CellText latitude(int whole, int fraction);
CellText longitude(int whole, int fraction);

// Negative: missing; else value / divisor with one decimal (distance in km, battery in V).
CellText scaledOrMissing(long long value, double divisor);
// 9999 is the camera's "no reading": missing; else the value (negatives shown).
CellText unlessNoReading(int value);
// 9999: missing; else value / 100 with one decimal.
CellText hundredthsUnlessNoReading(int value);
// 0 or less: missing; else the value.
CellText positiveOrMissing(int value);
// 1 "P", 2 "R", 3 "N", 4 "D"; else missing.
CellText gear(int value);
// 0 "OFF", 1 "ON"; else missing.
CellText offOn(int value);
// value / 10 with one decimal, every value shown.
CellText tenths(double value);
// 1 "A", 2 "F", any other "V".
CellText fixState(int value);

// A ddmm.mmmm text of the parts read back as a number (what the map is given).
double nmeaValue(int whole, int fraction);

} // namespace cells
