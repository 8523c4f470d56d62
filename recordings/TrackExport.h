#pragma once

#include "TRVAviGpsData.h"
#include "TRVMedia.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>
#include <vector>

// The GPS track of recordings as a GPX 1.1 or KML file, one segment per recording.

enum class TrackFormat { Gpx, Kml };

// By the file name's extension (".gpx", ".kml", any letter case); none for anything else.
std::optional<TrackFormat> trackFormatForFileName(const QString &fileName);

// Namespace of our GPX extensions: torva:speed (km/h) and torva:hdop.
inline constexpr char kTrackExtensionNamespace[] = "urn:torva-viewer:track:1";

// One recording's part of a track.
struct TrackRecording
{
    QString fileName;
    std::optional<QDateTime> start; // the start time of its name; none when the name carries none
    double lengthSeconds = 0; // from its movie header; zero or less: one sample a second
    std::vector<TRVAviGpsData> gps;
};

struct TrackPoint
{
    double latitude = 0; // signed decimal degrees, north and east positive
    double longitude = 0;
    std::optional<QDateTime> time; // UTC
    double speedKmh = 0;
    double hdop = 0;
    quint32 satellites = 0;
};

// No fix: no satellites, a position of zero (or not a number), or one off the globe.
bool hasFix(const TRVAviGpsData::Record &gps);

// The fixes of a recording; sample i of n is placed at start + i x length / n.
QVector<TrackPoint> trackPoints(const TrackRecording &recording);

// The start time of a recording's name on the computer's clock; none without a time.
std::optional<QDateTime> recordingStartTime(const TRVMedia &media);

// Reads a recording's telemetry and length. False with a message when the file has no telemetry.
bool readTrackRecording(const TRVMedia &media, TrackRecording *recording, QString *error);

struct TrackSegment
{
    QString name;
    QVector<TrackPoint> points;
};

// The documents, written without regard to the locale. Segments without points are left out.
QByteArray gpxDocument(const QString &title, const QVector<TrackSegment> &segments);
QByteArray kmlDocument(const QString &title, const QVector<TrackSegment> &segments);

// Writes the segments in the format of path's extension, replacing the file in one step. False with
// a message when the extension is neither, no point remains, or the file cannot be written; then the
// file is left as it was.
bool writeTrackFile(
    const QString &path, const QString &title, const QVector<TrackSegment> &segments, QString *error);
bool writeTrackFile(const QString &path, TrackFormat format, const QString &title,
    const QVector<TrackSegment> &segments, QString *error);

// Segments for the recordings, in the given order.
QVector<TrackSegment> trackSegments(const QVector<TrackRecording> &recordings);
