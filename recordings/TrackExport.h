#pragma once

#include "TRVAviGpsData.h"
#include "TRVMedia.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <vector>

// The GPS track of recordings as a GPX 1.1 or KML file, one segment per recording. The viewer and
// torva-tool both write it through writeTracks.

enum class TrackFormat { Gpx, Kml };

// By the file name's extension (".gpx", ".kml", any letter case); none for anything else.
std::optional<TrackFormat> trackFormatForFileName(const QString &fileName);

// Namespace of our GPX extensions: torva:speed (km/h) and torva:hdop.
inline constexpr char kTrackExtensionNamespace[] = "urn:torva-viewer:track:1";

// The clock the recordings' names were written in. The camera names its files on its own clock,
// whose zone is `time_gmt` of the card's config.bin; without one the computer's zone is assumed.
struct TrackZone
{
    enum class Source { Computer, CameraSettings, Chosen };
    Source source = Source::Computer;
    int offsetSeconds = 0; // east of UTC; not used for Computer
    bool summerTime = false; // CameraSettings: the camera adds an hour (included in offsetSeconds)
    QString settingsPath; // the config.bin read, or the one whose zone was not usable (Computer)

    // For the exported file's description: "the camera's zone UTC+09:00 (from /card/config.bin)".
    QString description() const;
    bool operator==(const TrackZone &other) const;
};

// "+09:00", "-03:30", "09:00" or "00:00" (up to 14 hours); none for anything else.
std::optional<int> parseZoneOffset(const QString &text);
// "UTC+09:00", "UTC-03:30", "UTC+00:00".
QString zoneOffsetText(int offsetSeconds);

// The zone of the config.bin in the nearest folder above the recording that holds a whole one (the
// card's root, or a copied card's folder); the computer's zone when there is none or its `time_gmt`
// is not in the camera's table.
TrackZone cameraZoneOf(const QString &recordingPath);

// One recording's part of a track.
struct TrackRecording
{
    QString fileName;
    int channel = 2; // 0 front, 1 rear, 2 unknown: from the name's "_F" / "_R"
    std::optional<QDateTime> start; // the start time of its name; none when the name carries none
    double lengthSeconds = 0; // from its movie header; zero or less: one sample a second
    std::vector<TRVAviGpsData> gps;
    TrackZone zone; // the clock its name was read in
};

struct TrackPoint
{
    double latitude = 0; // signed decimal degrees, north and east positive
    double longitude = 0;
    std::optional<QDateTime> time;
    double speedKmh = 0;
    double hdop = 0;
    quint32 satellites = 0;
};

// No fix: no satellites, a position of zero (or not a number), or one off the globe.
bool hasFix(const TRVAviGpsData::Record &gps);

// The fixes of a recording; sample i of n is placed at start + i x length / n.
QVector<TrackPoint> trackPoints(const TrackRecording &recording);

// The start time of a recording's name read in zone; none without a time.
std::optional<QDateTime> recordingStartTime(const TRVMedia &media, const TrackZone &zone = {});

// Reads a recording's telemetry and length. False with a message when the file has no telemetry.
bool readTrackRecording(
    const TRVMedia &media, const TrackZone &zone, TrackRecording *recording, QString *error);

struct TrackSegment
{
    QString name;
    QVector<TrackPoint> points;
};

// Segments of the recordings in time order (untimed ones last, as given). A sample at or before the
// last time already written for its channel is left out: an event clip repeats the always recording
// of the same minutes, and a track must not go back in time.
QVector<TrackSegment> trackSegments(QVector<TrackRecording> recordings);

// The documents, written without regard to the locale. Segments without points are left out.
QByteArray gpxDocument(
    const QString &title, const QString &description, const QVector<TrackSegment> &segments);
QByteArray kmlDocument(
    const QString &title, const QString &description, const QVector<TrackSegment> &segments);

struct TrackExportRequest
{
    QString out;
    std::optional<TrackFormat> format; // none: by out's extension
    QVector<TRVMediaPtr> recordings;
    bool replace = false; // an existing regular file at out may be replaced
    std::optional<TrackZone> zone; // none: each recording's cameraZoneOf
};

struct TrackExportOutcome
{
    enum class Status {
        Written,
        NotTrackFileName, // no format given and out is neither .gpx nor .kml
        OutputIsRecording, // out is (or leads to) a recording, or one of the inputs
        OutputNotRegular, // a FIFO, a device, a folder, a link to nothing
        OutputExists, // and replace was not asked for
        NoFix, // no recording left a point; nothing written
        WriteFailed,
    };
    Status status = Status::WriteFailed;
    QString message; // plain English with the path, for the log and the tool
    QStringList skipped; // why recordings were left out
    bool ok() const { return status == Status::Written; }
};

// Checks out, reads the recordings and writes their track to out in one step (a temporary file
// renamed over it, the mode of a replaced file kept). Nothing is written unless it says Written.
TrackExportOutcome writeTracks(const TrackExportRequest &request);
