/*
 * Turns GPS samples into a short track for searching by place, packs it into bytes, and finds
 * where it passes closest to a point. reduceTrack converts and times the samples, then hands them
 * to thinTrack, which also takes points converted earlier. encodeTrack and decodeTrack undo each
 * other up to float precision. Nothing is shared between calls.
 */
#include "TrackReduction.h"

#include "NmeaPosition.h"
#include "TrackExport.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr double kEarthRadius = 6371000.0;
constexpr double kPi = 3.14159265358979323846;

// The sign comes from the hemisphere flag alone; a sign in the value itself is dropped first.
double signedDegrees(double nmea, bool positive)
{
    const double degrees = std::fabs(nmeaToDegrees(nmea));
    return positive ? degrees : -degrees;
}

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

} // namespace

double distanceMeters(double lat1, double lon1, double lat2, double lon2)
{
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for points on opposite sides of the globe, where
    // asin would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

QVector<ReducedPoint> thinTrack(const QVector<ReducedPoint> &points)
{
    QVector<ReducedPoint> kept;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const ReducedPoint &p = points.at(i);
        const bool last = i + 1 == points.size();
        // Distance counts from the last kept point, so slow movement adds up: of fixes 10 m apart
        // every third is kept, at 30 m. The final point stays however close it is, so the track
        // keeps its end.
        if (kept.isEmpty() || last
            || distanceMeters(kept.last().latitude, kept.last().longitude, p.latitude, p.longitude)
                >= kReducedSpacingMeters
            || p.seconds - kept.last().seconds >= kReducedMaxGapSeconds)
            kept << p;
    }
    return kept;
}

QVector<ReducedPoint> reduceTrack(const std::vector<TRVAviGpsData> &gps, double lengthSeconds)
{
    const double count = double(gps.size());
    // Without a usable length a sample counts as one second, since i * count / count is i.
    const double length = lengthSeconds > 0 && std::isfinite(lengthSeconds) ? lengthSeconds : count;
    QVector<ReducedPoint> points;
    for (std::size_t i = 0; i < gps.size(); ++i) {
        const TRVAviGpsData::Record &fix = gps[i].record();
        if (!hasFix(fix))
            continue;
        // i also counts samples without a fix, so lost reception does not shift later points:
        // sample 30 of 120 in 60 s lies at 15 s.
        points << ReducedPoint { signedDegrees(fix.Latitude, fix.NS == 'N'),
            signedDegrees(fix.Longitude, fix.EW == 'E'), double(i) * length / count };
    }
    return thinTrack(points);
}

std::optional<BoundingBox> boundingBoxOf(const QVector<ReducedPoint> &points)
{
    if (points.isEmpty())
        return std::nullopt;
    // Seeded from a real point, since zeros would stretch the box to 0 degrees.
    BoundingBox box { points.first().latitude, points.first().latitude, points.first().longitude,
        points.first().longitude };
    for (const ReducedPoint &p : points) {
        box.minLatitude = std::min(box.minLatitude, p.latitude);
        box.maxLatitude = std::max(box.maxLatitude, p.latitude);
        box.minLongitude = std::min(box.minLongitude, p.longitude);
        box.maxLongitude = std::max(box.maxLongitude, p.longitude);
    }
    return box;
}

QByteArray encodeTrack(const QVector<ReducedPoint> &points)
{
    // Left uninitialized because the loop fills all 12 bytes of each point.
    QByteArray blob(points.size() * 12, Qt::Uninitialized);
    char *out = blob.data();
    for (const ReducedPoint &p : points) {
        qToLittleEndian(float(p.latitude), out);
        qToLittleEndian(float(p.longitude), out + 4);
        qToLittleEndian(float(p.seconds), out + 8);
        out += 12;
    }
    return blob;
}

QVector<ReducedPoint> decodeTrack(const QByteArray &blob)
{
    QVector<ReducedPoint> points;
    points.reserve(blob.size() / 12);
    const char *in = blob.constData();
    // An incomplete point at the end of the blob is ignored.
    for (qsizetype i = 0; i + 12 <= blob.size(); i += 12)
        points << ReducedPoint { qFromLittleEndian<float>(in + i), qFromLittleEndian<float>(in + i + 4),
            qFromLittleEndian<float>(in + i + 8) };
    return points;
}

std::optional<NearestPass> nearestPass(const QVector<ReducedPoint> &track, double latitude, double longitude)
{
    if (track.isEmpty())
        return std::nullopt;
    // Metres on a plane around the point: exact enough over the few hundred metres a search spans.
    const double mPerLat = kEarthRadius * kPi / 180.0;
    const double mPerLon = mPerLat * std::cos(radians(latitude));
    auto x = [&](const ReducedPoint &p) { return (p.longitude - longitude) * mPerLon; };
    auto y = [&](const ReducedPoint &p) { return (p.latitude - latitude) * mPerLat; };
    // The first point is the starting answer, so a track of one point has a result too.
    NearestPass best { std::hypot(x(track.first()), y(track.first())), track.first().seconds };
    for (qsizetype i = 1; i < track.size(); ++i) {
        const ReducedPoint &a = track.at(i - 1);
        const ReducedPoint &b = track.at(i);
        const double ax = x(a), ay = y(a), dx = x(b) - ax, dy = y(b) - ay;
        const double lengthSq = dx * dx + dy * dy;
        // With a at (-30, 40) and b at (70, 40), t is 3000 / 10000 = 0.3: the pass is 40 m away,
        // 0.3 of the way from a's time to b's. Two equal points would divide by zero, so t is 0.
        double t = lengthSq > 0 ? -(ax * dx + ay * dy) / lengthSq : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double meters = std::hypot(ax + t * dx, ay + t * dy);
        // Strictly less, so the earliest of equally near passes wins.
        if (meters < best.meters)
            best = { meters, a.seconds + t * (b.seconds - a.seconds) };
    }
    return best;
}
