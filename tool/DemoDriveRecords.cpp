/*
 * Converts simulated drives into the binary record structs of two drive logs: one OBD record per
 * second, and flash data records at a coarser interval. Both walk the drive's samples in order,
 * summing distance from the rounded sample speed, and share the helpers that fill in time and
 * position. Vehicle values the samples lack are made up from speed and its change since the second
 * before.
 */
#include "DemoDriveRecords.h"

#include "DemoDrive.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFlashDataEverySeconds = 10;

struct NmeaParts
{
    std::uint16_t whole;
    std::uint16_t fraction; // 1/10000 of a minute
};

NmeaParts nmeaParts(double nmea)
{
    // 3733.2820 splits into 3733 and 2820. The value must not be negative, as the parts are
    // unsigned.
    auto whole = std::uint16_t(std::floor(nmea));
    long fraction = std::lround((nmea - whole) * 10000.0);
    // Rounding can reach a full minute: 3733.99996 gives 10000, which is carried over to become
    // 3734 and 0.
    if (fraction >= 10000) {
        ++whole;
        fraction -= 10000;
    }
    return { whole, std::uint16_t(fraction) };
}

// Sunday 0 to Saturday 6.
std::uint8_t dayOfWeek(const QDate &date)
{
    // Qt counts Monday 1 to Sunday 7, so only Sunday changes, from 7 to 0.
    return std::uint8_t(date.dayOfWeek() % 7);
}

template <typename Record> void setMoment(Record &record, const QDateTime &when)
{
    // Counted from 1900 to fit a byte: 2024 is stored as 124.
    record.year = std::uint8_t(when.date().year() - 1900);
    record.month = std::uint8_t(when.date().month());
    record.day = std::uint8_t(when.date().day());
    record.hour = std::uint8_t(when.time().hour());
    record.minute = std::uint8_t(when.time().minute());
    record.second = std::uint8_t(when.time().second());
    record.yoil = dayOfWeek(when.date());
}

template <typename Record> void setPlace(Record &record, const TelemetrySample &sample)
{
    const NmeaParts lat = nmeaParts(sample.latitude);
    const NmeaParts lon = nmeaParts(sample.longitude);
    record.latInt = lat.whole;
    record.latFrac = lat.fraction;
    record.lonInt = lon.whole;
    record.lonFrac = lon.fraction;
}

std::int16_t clampShort(double value)
{
    // Clamped while still a long, so an outlier sticks at the limit and does not wrap round to the
    // other sign.
    return std::int16_t(std::clamp<long>(std::lround(value), -32768, 32767));
}

} // namespace

std::vector<_OBD_SAVE_VALUE_STRUCT> demoObdRecords(const DemoDrive &drive)
{
    const int seconds = drive.lengthSeconds();
    const QVector<TelemetrySample> samples = drive.samples(drive.start(), seconds);
    std::vector<_OBD_SAVE_VALUE_STRUCT> records;
    records.reserve(std::size_t(seconds));
    double metres = 0.0;
    double previousKmh = 0.0;
    for (int s = 0; s < seconds; ++s) {
        const TelemetrySample &sample = samples.at(s);
        const double kmh = sample.speed;
        metres += kmh / 3.6;
        // The braces zero every field that is not assigned below.
        _OBD_SAVE_VALUE_STRUCT r {};
        r.seq = std::uint32_t(s + 1);
        setMoment(r, drive.start().addSecs(s));
        setPlace(r, sample);
        const bool moving = kmh > 0.5;
        r.gps_speed = clampShort(kmh);
        r.cur_speed = clampShort(kmh * 1.03); // the speedometer reads a little high
        // At 50 km/h this is 900 + 1600 = 2500; standing it idles at 750.
        r.rpm = clampShort(moving ? 900 + kmh * 32 : 750);
        r.driving_distance = std::int32_t(std::lround(metres));
        r.battery = clampShort(moving ? 14150 : 12650);
        const double change = kmh - previousKmh;
        // Gaining 3.5 km/h in a second gives 12 + 21 = 33; steady or falling speed gives 0.
        r.acp = clampShort(change > 0 ? std::min(80.0, 12 + change * 6) : 0);
        r.fbk = change < -1.0 ? 1 : 0;
        r.rll = sample.Y > 40 ? 1 : 0;
        r.lll = sample.Y < -40 ? 1 : 0;
        r.swa = clampShort(sample.Y * 1.5);
        r.sbt = 1;
        // Integer division: drops by one every 120 seconds, from 62 to 56 at second 720.
        r.gel = clampShort(62 - s / 120);
        // Only the first and last second can get 1, and only while standing; stops in between keep
        // 4.
        r.gep = moving ? 4 : (s == 0 || s == seconds - 1 ? 1 : 4);
        r.sbk = s == 0 ? 1 : 0;
        r.tpa = clampShort(change > 0 ? std::min(90.0, 15 + change * 7) : 0);
        r.abt = 2150;
        r.x = clampShort(sample.X);
        r.y = clampShort(sample.Y);
        r.z = clampShort(sample.Z);
        previousKmh = kmh;
        records.push_back(r);
    }
    // Moments the car gave no reading: a stalled bus read, a sensor warming up.
    const auto markMissing = [&records](int s, auto &&mark) {
        // A drive too short to have this second is left as it is.
        if (s < int(records.size()))
            mark(records[std::size_t(s)]);
    };
    // Overwritten after the loop, so the gaps do not disturb the running distance or speed
    // changes. The value standing for a gap differs by field: -1, 9999 or 0.
    markMissing(12, [](_OBD_SAVE_VALUE_STRUCT &r) { r.rpm = -1; });
    markMissing(13, [](_OBD_SAVE_VALUE_STRUCT &r) { r.rpm = -1, r.cur_speed = -1; });
    markMissing(30, [](_OBD_SAVE_VALUE_STRUCT &r) { r.abt = 9999, r.swa = 9999; });
    markMissing(31, [](_OBD_SAVE_VALUE_STRUCT &r) { r.gel = 0, r.gep = 0; });
    markMissing(45, [](_OBD_SAVE_VALUE_STRUCT &r) { r.battery = -1, r.fbk = -1; });
    return records;
}

// Numbering runs on across the drives, while distance and top speed restart with each one. The
// pointers must not be null.
std::vector<_FLASH_SAVE_VALUE_STRUCT> demoFlashDataRecords(const std::vector<const DemoDrive *> &drives)
{
    std::vector<_FLASH_SAVE_VALUE_STRUCT> records;
    for (const DemoDrive *drive : drives) {
        const int seconds = drive->lengthSeconds();
        const QVector<TelemetrySample> samples = drive->samples(drive->start(), seconds);
        double metres = 0.0;
        double maxKmh = 0.0;
        for (int s = 0; s < seconds; ++s) {
            const TelemetrySample &sample = samples.at(s);
            metres += sample.speed / 3.6;
            maxKmh = std::max(maxKmh, sample.speed);
            // Distance and top speed are updated before this skip, so they cover every second. The
            // last second is always kept: a drive of 345 seconds gives 0, 10 to 340 and then 344,
            // 36 records.
            if (s % kFlashDataEverySeconds != 0 && s != seconds - 1)
                continue;
            _FLASH_SAVE_VALUE_STRUCT r {};
            r.seq = std::uint16_t(records.size() + 1);
            r.value = s == 0 ? 3 : 1; // the first fix of a drive is not yet valid
            setMoment(r, drive->start().addSecs(s));
            setPlace(r, sample);
            r.cur_speed = std::uint16_t(std::lround(sample.speed));
            // 1234 metres are stored as 12.
            r.driving_distance = std::uint32_t(std::lround(metres / 100.0)); // tenths of a kilometre
            r.max_speed = std::uint16_t(std::lround(maxKmh));
            r.x = clampShort(sample.X);
            r.y = clampShort(sample.Y);
            r.z = clampShort(sample.Z);
            r.battery = sample.speed > 0.5 ? 141 : 126;
            // 50 km/h gives 600 / 50 * 10 = 120. The lower bound of 1 km/h caps the result at
            // 6000.
            r.TTC = sample.speed > 0.5 ? clampShort(600.0 / std::max(1.0, sample.speed) * 10) : 0;
            // Ten times the metres covered in two seconds: 278 at 50 km/h.
            r.DTC = sample.speed > 0.5 ? clampShort(sample.speed / 3.6 * 2 * 10) : 0;
            records.push_back(r);
        }
    }
    return records;
}
