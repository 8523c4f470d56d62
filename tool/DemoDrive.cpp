/*
 * Turns a route and a handful of speed keys into telemetry for any second of a drive. The
 * constructor measures the route legs and then integrates the speeds into one speed and one
 * distance per second; sampling looks these up, places the car on the route and derives
 * acceleration from neighbouring seconds. Noise depends only on the seed, the second and a
 * channel, so overlapping time ranges give identical samples. Impacts are added on top at sampling
 * time, so they must be registered before samples are taken.
 */
#include "DemoDrive.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kEarthMetres = 6371000.0;
constexpr double kGravity = 9.81;

double metresBetween(const DemoDrive::RoutePoint &a, const DemoDrive::RoutePoint &b)
{
    // Flat-earth approximation: longitude differences shrink with the cosine of the mean latitude,
    // which is accurate enough for legs of a few hundred metres to a kilometre or so.
    const double lat = qDegreesToRadians((a.latitude + b.latitude) / 2);
    const double dy = qDegreesToRadians(b.latitude - a.latitude);
    const double dx = qDegreesToRadians(b.longitude - a.longitude) * std::cos(lat);
    return kEarthMetres * std::hypot(dx, dy);
}

double bearingBetween(const DemoDrive::RoutePoint &a, const DemoDrive::RoutePoint &b)
{
    const double lat = qDegreesToRadians((a.latitude + b.latitude) / 2);
    // East goes first and north second, so the angle runs clockwise from north: due north is 0,
    // due east is pi/2.
    return std::atan2(qDegreesToRadians(b.longitude - a.longitude) * std::cos(lat),
        qDegreesToRadians(b.latitude - a.latitude));
}

// Decimal degrees to the camera's ddmm.mmmm, without sign.
double toNmea(double degrees)
{
    const double value = std::fabs(degrees);
    const double whole = std::floor(value);
    // 37.5547 degrees becomes 37 * 100 + 0.5547 * 60 = 3733.282. The sign is lost here, so the
    // caller has to keep the hemisphere separately.
    return whole * 100 + (value - whole) * 60;
}

// Small deterministic noise in [-1, 1] for a second of the drive.
double noise(quint32 seed, int second, int channel)
{
    // Unsigned arithmetic wraps by definition, so a negative second is fine too. The channel keeps
    // the values drawn for one second independent of each other.
    quint32 h = seed ^ (quint32(second) * 0x9E3779B1u) ^ (quint32(channel) * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // The remainder is 0 to 20000, which maps to -1.0 to 1.0 in steps of 0.0001.
    return double(h % 20001u) / 10000.0 - 1.0;
}

} // namespace

DemoDrive::DemoDrive(
    const QDateTime &start, const QVector<RoutePoint> &route, const QVector<SpeedKey> &speeds, quint32 seed)
    : m_start(start)
    , m_route(route)
    , m_seed(seed)
{
    // One leg fewer than points. The legs must be measured before computeMotion(), which needs the
    // route's total length to know where the car has to stop.
    for (int i = 1; i < m_route.size(); ++i)
        m_legMetres.append(metresBetween(m_route.at(i - 1), m_route.at(i)));
    computeMotion(speeds);
}

DemoDrive DemoDrive::seoulMorning()
{
    const QVector<RoutePoint> route {
        { 37.55470, 126.97070 }, // Seoul Station
        { 37.55780, 126.97370 }, { 37.56000, 126.97530 }, // Sungnyemun
        { 37.56350, 126.97700 }, { 37.56630, 126.97790 }, // City Hall, Sejong-daero
        { 37.56880, 126.97710 }, { 37.57080, 126.97680 }, // Gwanghwamun junction, turn onto Jongno
        { 37.57000, 126.98310 }, // Bosingak, Jongno 1-ga
        { 37.57060, 126.99180 }, // Jongno 3-ga
        { 37.57090, 127.00200 }, // Jongno 5-ga
        { 37.57110, 127.00950 }, // Dongdaemun
    };
    // Seconds must ascend, because computeMotion() only walks forward through the keys. Two keys
    // with the same speed hold it: 0 at 74 and at 104 is a stop of thirty seconds.
    const QVector<SpeedKey> speeds {
        { 0, 0 },
        { 5, 0 },
        { 17, 42 },
        { 60, 48 },
        { 74, 0 },
        { 104, 0 },
        { 116, 40 },
        { 170, 52 },
        { 186, 0 },
        { 214, 0 },
        { 226, 45 },
        { 300, 50 },
        { 312, 0 },
        { 345, 0 },
        { 357, 38 },
        { 420, 55 },
        { 432, 28 },
        { 444, 28 },
        { 456, 50 },
        { 520, 47 },
        { 534, 0 },
        { 562, 0 },
        { 574, 44 },
        { 640, 50 },
        { 660, 36 },
        { 700, 42 },
        { 720, 0 },
    };
    DemoDrive drive(QDateTime(QDate(2024, 5, 17), QTime(8, 25, 0)), route, speeds, 0x5e01u);
    return drive;
}

DemoDrive DemoDrive::gangnamEvening()
{
    const QVector<RoutePoint> route {
        { 37.49790, 127.02760 }, // Gangnam Station
        { 37.50070, 127.03650 }, // Yeoksam Station
        { 37.50450, 127.04900 }, // Seolleung Station
        { 37.50890, 127.06310 }, // Samseong Station
    };
    const QVector<SpeedKey> speeds {
        { 0, 0 },
        { 6, 0 },
        { 18, 38 },
        { 90, 46 },
        { 104, 0 },
        { 140, 0 },
        { 152, 42 },
        { 230, 56 },
        { 244, 12 },
        { 254, 12 },
        { 266, 48 },
        { 330, 44 },
        { 344, 0 },
    };
    return DemoDrive(QDateTime(QDate(2024, 5, 18), QTime(18, 10, 0)), route, speeds, 0x9a3u);
}

void DemoDrive::computeMotion(const QVector<SpeedKey> &speeds)
{
    // The second of the last key is included, so keys ending at 720 give 721 entries, 0 to 720.
    const int length = speeds.isEmpty() ? 0 : speeds.last().second + 1;
    const double total = routeMetres();
    double driven = 0;
    int key = 0;
    for (int second = 0; second < length; ++second) {
        // Strictly less: at the exact second of a key the segment before it is still used, and its
        // interpolation ends on that key's speed.
        while (key + 1 < speeds.size() && speeds.at(key + 1).second < second)
            ++key;
        double kmh = speeds.at(key).kmh;
        if (key + 1 < speeds.size()) {
            const SpeedKey &a = speeds.at(key);
            const SpeedKey &b = speeds.at(key + 1);
            // Between { 5, 0 } and { 17, 42 }, second 11 gives 42 * 6 / 12 = 21 km/h. The minimum
            // of 1 avoids a division by zero when two keys share a second.
            kmh = a.kmh + (b.kmh - a.kmh) * (second - a.second) / double(std::max(1, b.second - a.second));
        }
        if (driven >= total)
            kmh = 0; // the route is over: the car stands
        m_speed.append(kmh);
        // Stored before this second's travel is added, so entry 0 is 0 and each entry is the
        // position at the start of its second.
        m_distance.append(driven);
        driven = std::min(total, driven + kmh / 3.6);
    }
}

double DemoDrive::routeMetres() const
{
    double total = 0;
    for (double metres : m_legMetres)
        total += metres;
    return total;
}

DemoDrive::Place DemoDrive::placeAt(double metres) const
{
    for (int leg = 0; leg < m_legMetres.size(); ++leg) {
        const RoutePoint &a = m_route.at(leg);
        const RoutePoint &b = m_route.at(leg + 1);
        // The last leg takes whatever distance is left, and the fraction capped at 1 then pins the
        // car to the end of the route. A leg of zero length yields its first point instead of
        // dividing by zero.
        if (metres <= m_legMetres.at(leg) || leg + 1 == m_legMetres.size()) {
            const double f = m_legMetres.at(leg) > 0 ? std::min(1.0, metres / m_legMetres.at(leg)) : 0.0;
            return { { a.latitude + (b.latitude - a.latitude) * f,
                         a.longitude + (b.longitude - a.longitude) * f },
                bearingBetween(a, b) };
        }
        metres -= m_legMetres.at(leg);
    }
    // Reached only without legs: the single route point, or a zero point for an empty route.
    return { m_route.value(0), 0.0 };
}

void DemoDrive::addImpact(const QDateTime &when)
{
    m_impacts.append(int(m_start.secsTo(when)));
}

TelemetrySample DemoDrive::sampleAt(int second) const
{
    // This is -1 for a drive without speeds; the clamp and value() keep the lookups below valid
    // even then. Seconds before the start use the entry of second 0, later ones stand at the end
    // of the route.
    const int last = int(m_speed.size()) - 1;
    const int s = std::clamp(second, 0, std::max(0, last));
    const double kmh = second > last ? 0.0 : m_speed.value(s);
    const double metres = second > last ? routeMetres() : m_distance.value(s);
    const Place place = placeAt(metres);
    // The bearing is constant along a leg, so this differs from the current place only in the
    // second that crosses into the next leg. The whole corner is therefore turned within one
    // second.
    const Place ahead = placeAt(metres + kmh / 3.6);

    const double accel
        = second > last || s == 0 ? 0.0 : (m_speed.value(s) - m_speed.value(s - 1)) / 3.6 / kGravity;
    double turn = ahead.bearing - place.bearing;
    // Wraps into -pi to pi, so going from 3.1 to -3.1 radians counts as a turn of about 0.08 and
    // not -6.2.
    turn = std::remainder(turn, 2 * M_PI);
    const double lateral = (kmh / 3.6) * turn / kGravity;
    const bool moving = kmh > 1.0;

    TelemetrySample sample;
    // 256 counts are 1 g. Gaining 3.5 km/h in a second is 0.97 m/s², about 0.1 g or 25 counts,
    // plus up to 3 counts of noise. Z rests at 256 for gravity.
    sample.X = std::int32_t(std::lround(accel * 256 + noise(m_seed, second, 0) * 3));
    sample.Y = std::int32_t(std::lround(lateral * 256 + noise(m_seed, second, 1) * 3));
    sample.Z = std::int32_t(std::lround(256 + noise(m_seed, second, 2) * 4));
    // Noise above 0.8 comes up in roughly one second out of ten.
    if (moving && noise(m_seed, second, 3) > 0.8) // a bump in the road
        sample.Z += std::int32_t(std::lround(noise(m_seed, second, 4) * 40));
    // The knock is followed one second later by a weaker rebound in the opposite direction on X
    // and Z.
    for (int impact : m_impacts) {
        if (second == impact) {
            sample.X -= 700;
            sample.Y += 230;
            sample.Z += 420;
        } else if (second == impact + 1) {
            sample.X += 160;
            sample.Z -= 130;
        }
    }

    const QDateTime when = m_start.addSecs(second);
    // The time of day as the digits hhmmss: 08:30:11 becomes 83011.
    sample.T = when.time().hour() * 10000 + when.time().minute() * 100 + when.time().second();
    // Gives 9 to 12 satellites. The integer division holds the value for 20 seconds, and likewise
    // the hdop of 0.8 to 1.3 for 15, so neither flickers from sample to sample.
    sample.satellites = 9 + quint32(std::lround((noise(m_seed, second / 20, 5) + 1) * 1.5));
    sample.hdop = 0.8 + (noise(m_seed, second / 15, 6) + 1) * 0.25;
    sample.unit = 0;
    sample.speed = std::round(kmh * 10) / 10;
    sample.latitude = toNmea(place.point.latitude);
    sample.NS = place.point.latitude < 0 ? 'S' : 'N';
    sample.longitude = toNmea(place.point.longitude);
    sample.EW = place.point.longitude < 0 ? 'W' : 'E';
    sample.stamp = when.toString(QStringLiteral(",yyyyMMdd,hhmmss,A,")).toLatin1();
    return sample;
}

QVector<TelemetrySample> DemoDrive::samples(const QDateTime &from, int seconds) const
{
    QVector<TelemetrySample> out;
    // May be negative or past the end; sampleAt() handles both.
    const int first = int(m_start.secsTo(from));
    for (int i = 0; i < seconds; ++i)
        out.append(sampleAt(first + i));
    return out;
}
