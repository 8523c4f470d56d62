/*
 * Reads one number from a fixed-width text field that has no terminator, so each index is checked
 * against room before its byte is touched. Both parsers pass blanks and the sign first and put the
 * sign back at the end. The integer parser adds up the digits itself, while the decimal one only
 * finds where the number ends and leaves the conversion to std::from_chars.
 */
#include "TelemetryText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips white space and an optional sign; returns the position after them.
std::size_t skipToNumber(const char *field, std::size_t room, bool *negative)
{
    std::size_t i = 0;
    while (i < room && isSpace(field[i]))
        ++i;
    *negative = false;
    if (i < room && (field[i] == '+' || field[i] == '-')) {
        *negative = field[i] == '-';
        ++i;
    }
    return i;
}

std::size_t skipDigits(const char *field, std::size_t i, std::size_t room)
{
    while (i < room && isDigit(field[i]))
        ++i;
    return i;
}

} // namespace

std::int64_t parseTelemetryInteger(const char *field, std::size_t room)
{
    bool negative = false;
    std::size_t i = skipToNumber(field, room, &negative);
    std::int64_t value = 0;
    for (; i < room && isDigit(field[i]); ++i) {
        // value * 10 + 9 must still fit, so the check comes before the digit is added.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
            break; // rooms are a few bytes; never reached by real records
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

double parseTelemetryDecimal(const char *field, std::size_t room)
{
    bool negative = false;
    const std::size_t start = skipToNumber(field, room, &negative);
    std::size_t i = skipDigits(field, start, room);
    std::size_t mantissaDigits = i - start;
    if (i < room && field[i] == '.') {
        const std::size_t fraction = i + 1;
        const std::size_t end = skipDigits(field, fraction, room);
        mantissaDigits += end - fraction;
        i = end;
    }
    // A blank field, a lone point or "e5" has no mantissa digits to convert.
    if (mantissaDigits == 0)
        return 0.0;
    bool negativeExponent = false;
    if (i < room && (field[i] == 'e' || field[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < room && (field[e] == '+' || field[e] == '-')) {
            negativeExponent = field[e] == '-';
            ++e;
        }
        const std::size_t end = skipDigits(field, e, room);
        if (end > e)
            i = end; // an exponent without digits is not part of the number
    }
    // from_chars does not use the process locale, unlike strtod.
    double value = 0.0;
    // from_chars takes neither leading blanks nor '+', hence the start after the sign; the end
    // found above keeps it out of the next field.
    const auto result = std::from_chars(field + start, field + i, value, std::chars_format::general);
    // from_chars leaves value untouched here, so the exponent's sign tells underflow from
    // overflow: "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}
