#pragma once

#include <QString>

// The camera's fixed list of 34 UTC offsets; `time_gmt` stores a position in it.
struct TimeZoneEntry
{
    const char *label; // "+09:00", as the GPS tab offers it
    int value; // the same offset as signed hhmm: 900, -330
};

inline constexpr int kTimeZoneCount = 34;

const TimeZoneEntry &timeZoneAt(int position); // 0 to 33
QString timeZoneLabel(int position); // empty outside the table

// Position of the offset (seconds east of UTC) in the table, or -1.
int timeZoneIndexForOffset(int offsetSeconds);

// Position of the system's current offset (daylight saving time in force included), or -1.
int systemTimeZoneIndex();
