#pragma once

#include <QtGlobal>

#include <array>

// The camera's warning speeds: seven steps, each with a km/h and a mi/h value at the same
// position (50 km/h and 30 mi/h are the same setting). Step 0 means "not used".
inline constexpr int kAdasSpeedCount = 7;
inline constexpr std::array<qint32, kAdasSpeedCount> kAdasSpeedsKmh = { 0, 50, 60, 70, 80, 90, 100 };
inline constexpr std::array<qint32, kAdasSpeedCount> kAdasSpeedsMph = { 0, 30, 40, 45, 50, 55, 60 };

// Speed unit of `speed_disp_unit`: 1 is mi/h, anything else km/h.
inline constexpr quint32 kSpeedUnitKmh = 0;
inline constexpr quint32 kSpeedUnitMph = 1;

// Position of a km/h value, or 0 when the value is not one of the steps.
int FindLdwsSpeed(qint64 kmh);
int FindFcwsSpeed(qint64 kmh);
// Position of a mi/h value, or 0 when the value is not one of the steps.
int FindLdwsSpeedMile(qint64 mph);
int FindFcwsSpeedMile(qint64 mph);

// The speed at a position, in mi/h when unit is not 0, else in km/h; 0 outside the steps.
qint32 getLdwsSpeed(int index, quint32 unit);
qint32 getFcwsSpeed(int index, quint32 unit);
