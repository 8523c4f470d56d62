#pragma once

#include "TRVAviGpsData.h"

#include <QByteArray>
#include <QVector>

#include <optional>
#include <vector>

// A recording's or a drive's track reduced for search: the fixes thinned to one every
// kReducedSpacingMeters (or kReducedMaxGapSeconds), each with its time from the start.

constexpr double kReducedSpacingMeters = 25.0;
constexpr double kReducedMaxGapSeconds = 30.0;

struct ReducedPoint
{
    double latitude = 0; // signed decimal degrees
    double longitude = 0;
    double seconds = 0; // from the start of the recording (or drive)
};

struct BoundingBox
{
    double minLatitude = 0;
    double maxLatitude = 0;
    double minLongitude = 0;
    double maxLongitude = 0;
};

// Sample i of n placed at i x length / n, as the player places them.
QVector<ReducedPoint> reduceTrack(const std::vector<TRVAviGpsData> &gps, double lengthSeconds);
// Thins points already reduced (a drive made of recordings).
QVector<ReducedPoint> thinTrack(const QVector<ReducedPoint> &points);

std::optional<BoundingBox> boundingBoxOf(const QVector<ReducedPoint> &points);

// Little-endian float latitude, float longitude, float seconds per point.
QByteArray encodeTrack(const QVector<ReducedPoint> &points);
QVector<ReducedPoint> decodeTrack(const QByteArray &blob);

double distanceMeters(double lat1, double lon1, double lat2, double lon2);

// The place of the track nearest to the point, on the segments between its points.
struct NearestPass
{
    double meters = 0;
    double seconds = 0; // when the track was there
};
std::optional<NearestPass> nearestPass(const QVector<ReducedPoint> &track, double latitude, double longitude);
