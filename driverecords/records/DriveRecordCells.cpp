/*
 * Turns raw record values into short texts for table cells and the CSV. The functions in cells
 * each apply one display rule, then build the result in a CellText, a fixed 40-byte buffer that
 * grows by appending. Absent values go through missing(), so they look the same in each column.
 * Numbers are formatted with to_chars, which ignores the locale.
 */
#include "DriveRecordCells.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

CellText::CellText(std::string_view text)
{
    append(text);
}

void CellText::append(std::string_view text)
{
    // Text beyond the free space is cut off, so the buffer cannot overflow; there is no
    // terminating null, and m_size alone marks the end.
    const std::size_t n = std::min(text.size(), sizeof m_text - m_size);
    std::memcpy(m_text + m_size, text.data(), n);
    m_size += n;
}

void CellText::appendInt(long long value, int minDigits)
{
    char digits[24];
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    const unsigned long long magnitude
        = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, magnitude);
    const int count = int(end.ptr - digits);
    if (negative)
        append("-");
    // The zeros follow the sign and minDigits counts digits only: -5 with two digits gives "-05".
    for (int i = count; i < minDigits; ++i)
        append("0");
    append({ digits, std::size_t(count) });
}

void CellText::appendFixed(double value, int decimals)
{
    // to_chars with a precision rounds exactly as printf's %.*f in the C locale.
    char digits[32];
    const std::to_chars_result end
        = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    // A number too long for the 32 characters adds nothing rather than a partial number.
    if (end.ec == std::errc())
        append({ digits, std::size_t(end.ptr - digits) });
}

void CellText::padLeft(std::size_t width)
{
    if (m_size >= width || width > sizeof m_text)
        return;
    const std::size_t pad = width - m_size;
    // The old and new places overlap, which memmove allows and memcpy does not.
    std::memmove(m_text + pad, m_text, m_size);
    std::memset(m_text, ' ', pad);
    m_size = width;
}

namespace cells {

namespace {
constexpr int kNoReading = 9999;
} // namespace

CellText missing()
{
    return CellText("-");
}

CellText integer(long long value)
{
    CellText text;
    text.appendInt(value);
    return text;
}

CellText ruleA(int value)
{
    return value < 0 ? missing() : integer(value);
}

CellText ruleB(int value)
{
    if (value < 0)
        return missing();
    return CellText(value == 0 ? "OFF" : "ON");
}

CellText ruleC(int value)
{
    // The factor is exactly 1/256, so the product is exact and rounding happens only in
    // appendFixed(): 64 gives 0.25.
    const double g = value * 0.00390625;
    CellText text;
    // Zero gets a plus as well; negative values bring their own minus from appendFixed().
    if (!(g < 0.0))
        text.append("+");
    text.appendFixed(g, 2);
    return text;
}

CellText ruleT(int value)
{
    // Whole and tenth carry the same sign; the sign is written once, before the whole part.
    const int whole = value / 10;
    // For -5 the whole part is 0 and the tenth -5, so the minus cannot come from the whole part
    // and is written separately. "-0" is already two wide and gets no padding, while 5 starts as
    // "0" and becomes " 0".
    const int tenth = value - 10 * whole;
    CellText text;
    if (value < 0)
        text.append("-");
    text.appendInt(std::abs(whole));
    text.padLeft(2);
    text.append(".");
    text.appendInt(std::abs(tenth));
    return text;
}

CellText dayOfWeek(int yoil)
{
    static const char *const kDays[] = { "SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT" };
    if (yoil < 0 || yoil > 6)
        return missing();
    return CellText(kDays[yoil]);
}

CellText date(int yearsSince1900, int month, int day)
{
    CellText text;
    // Only the year is offset, 124 giving 2024; the month is printed as passed, so it must already
    // count from 1.
    text.appendInt(yearsSince1900 + 1900);
    text.padLeft(4);
    text.append("/");
    text.appendInt(month, 2);
    text.append("/");
    text.appendInt(day, 2);
    return text;
}

CellText time(int hour, int minute, int second)
{
    CellText text;
    text.appendInt(hour, 2);
    text.append(":");
    text.appendInt(minute, 2);
    text.append(":");
    text.appendInt(second, 2);
    return text;
}

CellText latitude(int whole, int fraction)
{
    CellText text;
    text.appendInt(whole, 4);
    text.append(".");
    text.appendInt(fraction, 4);
    return text;
}

CellText longitude(int whole, int fraction)
{
    CellText text;
    text.appendInt(whole, 5);
    text.append(".");
    text.appendInt(fraction, 4);
    return text;
}

CellText scaledOrMissing(long long value, double divisor)
{
    // The sign is tested before dividing, so zero still shows as "0.0"; 12345 with a divisor of
    // 1000 gives "12.3".
    if (value < 0)
        return missing();
    CellText text;
    text.appendFixed(double(value) / divisor, 1);
    return text;
}

CellText unlessNoReading(int value)
{
    return value == kNoReading ? missing() : integer(value);
}

CellText hundredthsUnlessNoReading(int value)
{
    if (value == kNoReading)
        return missing();
    CellText text;
    text.appendFixed(value / 100.0, 1);
    return text;
}

CellText positiveOrMissing(int value)
{
    return value <= 0 ? missing() : integer(value);
}

CellText gear(int value)
{
    static const char *const kGears[] = { "P", "R", "N", "D" };
    if (value < 1 || value > 4)
        return missing();
    return CellText(kGears[value - 1]);
}

CellText offOn(int value)
{
    if (value == 0)
        return CellText("OFF");
    if (value == 1)
        return CellText("ON");
    return missing();
}

CellText tenths(double value)
{
    CellText text;
    text.appendFixed(value / 10.0, 1);
    return text;
}

CellText fixState(int value)
{
    if (value == 1)
        return CellText("A");
    if (value == 2)
        return CellText("F");
    return CellText("V");
}

double nmeaValue(int whole, int fraction)
{
    // The parts as the "%04d.%04d" text shows them, read back as a decimal number.
    const CellText text = latitude(whole, fraction);
    double value = 0.0;
    std::from_chars(text.view().data(), text.view().data() + text.view().size(), value);
    return value;
}

} // namespace cells
