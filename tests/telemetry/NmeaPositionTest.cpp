/*
 * Checks the conversion from NMEA form, degrees times 100 plus minutes, to decimal degrees,
 * through the plain function and through the overloads whose results are optional. Results are
 * compared as text with six decimals, so rounding noise in the last bits of a double does not
 * count.
 */
#include "NmeaPosition.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

QString six(double value)
{
    return QString::asprintf("%.6f", value);
}

} // namespace

TEST(NmeaPosition, ConvertsToDecimalDegrees)
{
    struct Case
    {
        double nmea;
        const char *degrees;
    };
    // The minutes are divided by 60: 12759.99 is 127 degrees and 59.99 minutes, which gives 127 +
    // 0.999833.
    const Case cases[] = {
        { 3735.1234, "37.585390" },
        { -3735.1234, "-37.585390" },
        { 12700.5, "127.008333" },
        { 0.0, "0.000000" },
        { 12759.99, "127.999833" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(six(nmeaToDegrees(c.nmea)), QLatin1String(c.degrees)) << c.nmea;
}

TEST(NmeaPosition, OnlyGivenResultsAreConverted)
{
    const NmeaDegrees both = convertNmeaToDegrees(12700.5, 3735.1234);
    EXPECT_EQ(six(*both.first), QLatin1String("127.008333"));
    EXPECT_EQ(six(*both.second), QLatin1String("37.585390"));

    const NmeaDegrees first = convertNmeaToDegrees(3735.1234, std::nullopt);
    EXPECT_TRUE(first.first.has_value());
    EXPECT_FALSE(first.second.has_value());

    double result = -1;
    convertNmeaToDegrees(&result, nullptr, 12700.5, 1e300);
    EXPECT_EQ(six(result), QLatin1String("127.008333"));
}

TEST(NmeaPosition, GarbageDoesNotOverflow)
{
    EXPECT_TRUE(std::isfinite(nmeaToDegrees(1e300)));
    EXPECT_TRUE(std::isnan(nmeaToDegrees(std::nan(""))));
}
