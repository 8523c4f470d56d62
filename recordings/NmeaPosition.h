#pragma once

#include <optional>

// Positions in NMEA form (degrees x 100 + minutes, ddmm.mmmm / dddmm.mmmm) to decimal degrees.
// Symmetric: a negative value (south, west) gives a negative result.
double nmeaToDegrees(double value);

struct NmeaDegrees
{
    std::optional<double> first;
    std::optional<double> second;
};

// Converts each value that is given; a value left out gives no result.
NmeaDegrees convertNmeaToDegrees(std::optional<double> firstValue, std::optional<double> secondValue);

// Same with result pointers: a null result is skipped and its value not used.
void convertNmeaToDegrees(double *firstResult, double *secondResult, double firstValue, double secondValue);
