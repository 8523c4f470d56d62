#include "TrackExport.h"

#include "MovieLength.h"
#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"

#include "NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr char kGpxNamespace[] = "http://www.topografix.com/GPX/1/1";
constexpr char kKmlNamespace[] = "http://www.opengis.net/kml/2.2";
constexpr char kGxNamespace[] = "http://www.google.com/kml/ext/2.2";
constexpr double kKmhPerMph = 1.609344;
constexpr int kDegreeDecimals = 7; // about a centimetre; the camera's minutes carry less

// Fixed-point text with a dot, whatever the locale.
QString fixedNumber(double value, int decimals)
{
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString isoTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

double signedDegrees(double nmea, bool positive)
{
    return nmeaToDegrees(positive ? std::fabs(nmea) : -std::fabs(nmea));
}

void writeGpxPoint(QXmlStreamWriter &xml, const TrackPoint &point)
{
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("trkpt"));
    xml.writeAttribute(QStringLiteral("lat"), fixedNumber(point.latitude, kDegreeDecimals));
    xml.writeAttribute(QStringLiteral("lon"), fixedNumber(point.longitude, kDegreeDecimals));
    if (point.time)
        xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("time"), isoTime(*point.time));
    // The standard fields for readers that know only those; our extensions carry the same HDOP.
    xml.writeTextElement(
        QLatin1String(kGpxNamespace), QStringLiteral("sat"), QString::number(point.satellites));
    xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("hdop"), fixedNumber(point.hdop, 2));
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("extensions"));
    xml.writeTextElement(
        QLatin1String(kTrackExtensionNamespace), QStringLiteral("speed"), fixedNumber(point.speedKmh, 1));
    xml.writeTextElement(
        QLatin1String(kTrackExtensionNamespace), QStringLiteral("hdop"), fixedNumber(point.hdop, 2));
    xml.writeEndElement(); // extensions
    xml.writeEndElement(); // trkpt
}

QString kmlCoordinate(const TrackPoint &point)
{
    return fixedNumber(point.longitude, kDegreeDecimals) + QLatin1Char(' ')
        + fixedNumber(point.latitude, kDegreeDecimals) + QStringLiteral(" 0");
}

bool allTimed(const QVector<TrackPoint> &points)
{
    return std::all_of(points.begin(), points.end(), [](const TrackPoint &p) { return p.time.has_value(); });
}

// A gx:Track (a time for every position) when the points have times, else a plain LineString.
void writeKmlPlacemark(QXmlStreamWriter &xml, const TrackSegment &segment)
{
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), segment.name);
    if (allTimed(segment.points)) {
        xml.writeStartElement(QLatin1String(kGxNamespace), QStringLiteral("Track"));
        for (const TrackPoint &point : segment.points)
            xml.writeTextElement(QStringLiteral("when"), isoTime(*point.time));
        for (const TrackPoint &point : segment.points)
            xml.writeTextElement(QLatin1String(kGxNamespace), QStringLiteral("coord"), kmlCoordinate(point));
        xml.writeEndElement();
    } else {
        xml.writeStartElement(QStringLiteral("LineString"));
        QStringList coordinates;
        for (const TrackPoint &point : segment.points)
            coordinates << kmlCoordinate(point).replace(QLatin1Char(' '), QLatin1Char(','));
        xml.writeTextElement(QStringLiteral("coordinates"), coordinates.join(QLatin1Char(' ')));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // Placemark
}

bool hasPoints(const QVector<TrackSegment> &segments)
{
    return std::any_of(
        segments.begin(), segments.end(), [](const TrackSegment &s) { return !s.points.isEmpty(); });
}

} // namespace

std::optional<TrackFormat> trackFormatForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gpx"))
        return TrackFormat::Gpx;
    if (suffix == QLatin1String("kml"))
        return TrackFormat::Kml;
    return std::nullopt;
}

bool hasFix(const TRVAviGpsData::Record &gps)
{
    if (gps.SatelliteUsedCount == 0 || !std::isfinite(gps.Latitude) || !std::isfinite(gps.Longitude))
        return false;
    if (gps.Latitude == 0 && gps.Longitude == 0)
        return false;
    return std::fabs(nmeaToDegrees(gps.Latitude)) <= 90 && std::fabs(nmeaToDegrees(gps.Longitude)) <= 180;
}

QVector<TrackPoint> trackPoints(const TrackRecording &recording)
{
    QVector<TrackPoint> points;
    const qsizetype count = qsizetype(recording.gps.size());
    const double length = recording.lengthSeconds > 0 && std::isfinite(recording.lengthSeconds)
        ? recording.lengthSeconds
        : double(count);
    for (qsizetype i = 0; i < count; ++i) {
        const TRVAviGpsData::Record &gps = recording.gps[std::size_t(i)].record();
        if (!hasFix(gps))
            continue;
        TrackPoint point;
        // The sign as the telemetry display decides it: only "N" and "E" are north and east.
        point.latitude = signedDegrees(gps.Latitude, gps.NS == 'N');
        point.longitude = signedDegrees(gps.Longitude, gps.EW == 'E');
        if (recording.start)
            point.time = recording.start->addMSecs(
                qint64(std::llround(double(i) * length * 1000.0 / double(count))));
        const double speed = std::isfinite(gps.SpeedOverGround) ? gps.SpeedOverGround : 0.0;
        point.speedKmh = gps.unit == 1 ? speed * kKmhPerMph : speed;
        point.hdop = std::isfinite(gps.HDOP) ? gps.HDOP : 0.0;
        point.satellites = gps.SatelliteUsedCount;
        points.append(point);
    }
    return points;
}

std::optional<QDateTime> recordingStartTime(const TRVMedia &media)
{
    if (media.year() == 0)
        return std::nullopt;
    // Fields the name accepts past their range (hour 24, second 60, 31 February) roll over.
    const QDateTime midnight(QDate(media.year(), media.month(), 1), QTime(0, 0), Qt::LocalTime);
    return midnight.addDays(media.day() - 1)
        .addSecs(media.hour() * 3600 + media.minute() * 60 + media.second());
}

bool readTrackRecording(const TRVMedia &media, TrackRecording *recording, QString *error)
{
    TRVBlackBoxData data;
    switch (data.readStreamInformation(nativePath(media.path()).constData())) {
    case TRVBlackBoxData::ReadResult::CannotOpen:
        *error = QStringLiteral("cannot open: ") + media.path();
        return false;
    case TRVBlackBoxData::ReadResult::NoTrack:
        *error = QStringLiteral("no telemetry track: ") + media.path();
        return false;
    case TRVBlackBoxData::ReadResult::Read:
        break;
    }
    if (data.count() == 0) {
        *error = QStringLiteral("no telemetry samples: ") + media.path();
        return false;
    }
    recording->fileName = media.fileName();
    recording->start = recordingStartTime(media);
    recording->lengthSeconds = movieLengthSeconds(media.path());
    recording->gps = data.gpsData();
    return true;
}

QVector<TrackSegment> trackSegments(const QVector<TrackRecording> &recordings)
{
    QVector<TrackSegment> segments;
    for (const TrackRecording &recording : recordings)
        segments.append({ recording.fileName, trackPoints(recording) });
    return segments;
}

QByteArray gpxDocument(const QString &title, const QVector<TrackSegment> &segments)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeDefaultNamespace(QLatin1String(kGpxNamespace));
    xml.writeNamespace(QLatin1String(kTrackExtensionNamespace), QStringLiteral("torva"));
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Torva Viewer"));
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("trk"));
    xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("name"), title);
    for (const TrackSegment &segment : segments) {
        if (segment.points.isEmpty())
            continue;
        xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("trkseg"));
        for (const TrackPoint &point : segment.points)
            writeGpxPoint(xml, point);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // trk
    xml.writeEndElement(); // gpx
    xml.writeEndDocument();
    return bytes;
}

QByteArray kmlDocument(const QString &title, const QVector<TrackSegment> &segments)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeDefaultNamespace(QLatin1String(kKmlNamespace));
    xml.writeNamespace(QLatin1String(kGxNamespace), QStringLiteral("gx"));
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), title);
    for (const TrackSegment &segment : segments) {
        if (!segment.points.isEmpty())
            writeKmlPlacemark(xml, segment);
    }
    xml.writeEndElement(); // Document
    xml.writeEndElement(); // kml
    xml.writeEndDocument();
    return bytes;
}

bool writeTrackFile(
    const QString &path, const QString &title, const QVector<TrackSegment> &segments, QString *error)
{
    const std::optional<TrackFormat> format = trackFormatForFileName(path);
    if (!format) {
        *error = QStringLiteral("not a .gpx or .kml file name: ") + path;
        return false;
    }
    return writeTrackFile(path, *format, title, segments, error);
}

bool writeTrackFile(const QString &path, TrackFormat format, const QString &title,
    const QVector<TrackSegment> &segments, QString *error)
{
    if (!hasPoints(segments)) {
        *error = QStringLiteral("no position with a fix to export");
        return false;
    }
    const QByteArray bytes
        = format == TrackFormat::Gpx ? gpxDocument(title, segments) : kmlDocument(title, segments);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString() + QStringLiteral(": ") + path;
        return false;
    }
    return true;
}
