/*
 * Translates between UTC offsets and positions in a fixed table. The system's current offset in
 * seconds is turned into signed hhmm and searched for; labels and entries are read back by
 * position.
 */
#include "TimeZones.h"

#include <QDateTime>

namespace {

// The row order is part of the stored format, since records hold positions: an entry put in the
// middle would shift the meaning of those after it.
const TimeZoneEntry kTimeZones[kTimeZoneCount] = {
    { "-12:00", -1200 },
    { "-11:00", -1100 },
    { "-10:00", -1000 },
    { "-09:00", -900 },
    { "-08:00", -800 },
    { "-07:00", -700 },
    { "-06:00", -600 },
    { "-05:00", -500 },
    { "-04:30", -430 },
    { "-04:00", -400 },
    { "-03:30", -330 },
    { "-03:00", -300 },
    { "-02:00", -200 },
    { "-01:00", -100 },
    { "00:00", 0 },
    { "+01:00", 100 },
    { "+02:00", 200 },
    { "+03:00", 300 },
    { "+03:30", 330 },
    { "+04:00", 400 },
    { "+04:30", 430 },
    { "+05:00", 500 },
    { "+05:30", 530 },
    { "+05:45", 545 },
    { "+06:00", 600 },
    { "+06:30", 630 },
    { "+07:00", 700 },
    { "+08:00", 800 },
    { "+09:00", 900 },
    { "+09:30", 930 },
    { "+10:00", 1000 },
    { "+11:00", 1100 },
    { "+12:00", 1200 },
    { "+13:00", 1300 },
};

} // namespace

const TimeZoneEntry &timeZoneAt(int position)
{
    // Q_ASSERT can be compiled out, so the caller must keep the range; timeZoneLabel checks it
    // itself.
    Q_ASSERT(position >= 0 && position < kTimeZoneCount);
    return kTimeZones[position];
}

QString timeZoneLabel(int position)
{
    if (position < 0 || position >= kTimeZoneCount)
        return QString();
    return QLatin1String(kTimeZones[position].label);
}

int timeZoneIndexForOffset(int offsetSeconds)
{
    // Both parts keep the sign of the offset: -3:30 is -330.
    const int hours = offsetSeconds / 3600;
    // Division truncates toward zero: -12600 gives hours -3, then (-12600 + 10800) / 60 = -30, so
    // value is -330.
    const int minutes = (offsetSeconds - hours * 3600) / 60;
    const int value = hours * 100 + minutes;
    for (int position = 0; position < kTimeZoneCount; ++position) {
        if (kTimeZones[position].value == value)
            return position;
    }
    return -1;
}

int systemTimeZoneIndex()
{
    return timeZoneIndexForOffset(QDateTime::currentDateTime().offsetFromUtc());
}
