/*
 * Checks the number parsers for fixed-width record fields. A field has no terminator of its own,
 * so the room passed along is the limit; text that is no number gives 0, and trailing characters
 * are ignored.
 */
#include "TelemetryText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(TelemetryText, IntegersWithinTheirRoom)
{
    struct Case
    {
        const char *text;
        size_t room;
        long long value;
    };
    // A sign counts only with a digit right behind it, so "- 5" is 0 and not -5.
    const Case cases[] = {
        { "+0256", 5, 256 },
        { "-0128", 5, -128 },
        { "+0000", 5, 0 },
        { "  +12", 5, 12 },
        { "+025600128", 5, 256 }, // the next field is not part of this one
        { "12a45", 5, 12 },
        { "abc", 3, 0 },
        { "+", 1, 0 },
        { "- 5", 3, 0 },
        { "     ", 5, 0 },
        { " 1", 2, 1 },
        { "9999999", 7, 9999999 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseTelemetryInteger(c.text, c.room), c.value) << c.text;
}

TEST(TelemetryText, DecimalsWithinTheirRoom)
{
    struct Case
    {
        const char *text;
        size_t room;
        double value;
    };
    const Case cases[] = {
        { "  3735.1234", 11, 3735.1234 },
        { "12659.1234", 10, 12659.1234 },
        { " 0.90 ", 6, 0.9 },
        { "-.5", 3, -0.5 },
        { "1.5e2", 5, 150.0 },
        { "1.5e2", 4, 1.5 }, // the exponent runs past the room
        { "1e", 2, 1.0 },
        { "1e+", 3, 1.0 },
        { "1.2.3", 5, 1.2 },
        { ".", 1, 0.0 },
        { "inf", 3, 0.0 },
        { "nan", 3, 0.0 },
        { "0x10", 4, 0.0 },
        { "1,5", 3, 1.0 }, // no locale decimal comma
        { "1e-999", 6, 0.0 },
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(parseTelemetryDecimal(c.text, c.room), c.value) << c.text << " room " << c.room;
    // Too large a value becomes infinity, while 1e-999 above falls to 0; callers have to expect a
    // number that is not finite.
    EXPECT_TRUE(std::isinf(parseTelemetryDecimal("1e999", 5)));
}
