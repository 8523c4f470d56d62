/*
 * Turns positions written as degrees x 100 + minutes into decimal degrees; both pair forms pass
 * each value that is present through the single-value function.
 */
#include "NmeaPosition.h"

#include <cmath>
#include <cstdint>
#include <limits>

double nmeaToDegrees(double value)
{
    const double t = value / 100.0;
    // Truncation toward zero to 32 bits; values outside that range (garbage) saturate instead of
    // invoking undefined behaviour.
    double whole = std::trunc(t);
    // NaN fails both range comparisons below and would reach the integer cast, which is undefined
    // for it.
    if (std::isnan(whole))
        return t;
    if (whole > double(std::numeric_limits<std::int32_t>::max()))
        whole = double(std::numeric_limits<std::int32_t>::max());
    else if (whole < double(std::numeric_limits<std::int32_t>::min()))
        whole = double(std::numeric_limits<std::int32_t>::min());
    const double d = double(std::int32_t(whole));
    // 3730.0 gives t = 37.3 and d = 37, so 0.3 * 100 / 60 + 37 = 37.5; -3730.0 gives -37.5.
    return (t - d) * 100.0 / 60.0 + d;
}

NmeaDegrees convertNmeaToDegrees(std::optional<double> firstValue, std::optional<double> secondValue)
{
    NmeaDegrees result;
    if (firstValue)
        result.first = nmeaToDegrees(*firstValue);
    if (secondValue)
        result.second = nmeaToDegrees(*secondValue);
    return result;
}

void convertNmeaToDegrees(double *firstResult, double *secondResult, double firstValue, double secondValue)
{
    if (firstResult)
        *firstResult = nmeaToDegrees(firstValue);
    if (secondResult)
        *secondResult = nmeaToDegrees(secondValue);
}
