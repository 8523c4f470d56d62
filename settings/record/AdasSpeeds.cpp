/*
 * Converts between a warning speed and its position in the km/h or mi/h table, by linear search
 * one way and bounds-checked indexing the other.
 */
#include "AdasSpeeds.h"

namespace {

int findSpeed(const std::array<qint32, kAdasSpeedCount> &speeds, qint64 value)
{
    for (int i = 0; i < kAdasSpeedCount; ++i) {
        if (speeds[std::size_t(i)] == value)
            return i;
    }
    // An unlisted speed such as 55 km/h shares position 0 with "not used".
    return 0;
}

qint32 speedAt(int index, quint32 unit)
{
    if (index < 0 || index >= kAdasSpeedCount)
        return 0;
    // Position 2 is 60 in km/h but 40 in mi/h.
    const auto &speeds = unit != 0 ? kAdasSpeedsMph : kAdasSpeedsKmh;
    return speeds[std::size_t(index)];
}

} // namespace

// Lane departure and forward collision warnings offer the same steps.
int FindLdwsSpeed(qint64 kmh)
{
    return findSpeed(kAdasSpeedsKmh, kmh);
}

int FindFcwsSpeed(qint64 kmh)
{
    return findSpeed(kAdasSpeedsKmh, kmh);
}

int FindLdwsSpeedMile(qint64 mph)
{
    return findSpeed(kAdasSpeedsMph, mph);
}

int FindFcwsSpeedMile(qint64 mph)
{
    return findSpeed(kAdasSpeedsMph, mph);
}

qint32 getLdwsSpeed(int index, quint32 unit)
{
    return speedAt(index, unit);
}

qint32 getFcwsSpeed(int index, quint32 unit)
{
    return speedAt(index, unit);
}
