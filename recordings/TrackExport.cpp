/*
 * Turns the GPS samples of chosen recordings into one GPX or KML document. writeTracks() drives
 * it: it checks the output before reading anything, finds a time zone for each recording, reads
 * the samples, and hands them on as segments to the builder of the wanted format. A recording's
 * start comes from its file name, read in that zone, and the samples are spread evenly over the
 * movie's length. Samples without a fix and points that overlap an earlier recording of the same
 * channel are left out. Unreadable recordings are listed in the outcome and do not stop the
 * export.
 */
#include "TrackExport.h"

#include "MovieLength.h"
#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "TRVMediaList.h"

#include "NativePath.h"
#include "SettingFile.h"
#include "TRVFileWriter.h"
#include "TimeZones.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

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
    // A number too long for the buffer, such as 1e300, becomes "0".
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString isoTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// The sign of nmea itself is dropped: -3723.2475 with positive true still gives a positive angle.
double signedDegrees(double nmea, bool positive)
{
    return nmeaToDegrees(positive ? std::fabs(nmea) : -std::fabs(nmea));
}

// GPX 1.1 fixes the order of a trkpt's children: time, sat, hdop, with extensions last. Elements
// written in another order would make the file invalid. A point without a time simply has no time
// element.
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

// Longitude comes first in KML. The blanks are the form gx:coord takes; for a LineString the
// caller turns them into commas, so "24.9384000 60.1699000 0" becomes "24.9384000,60.1699000,0".
QString kmlCoordinate(const TrackPoint &point)
{
    return fixedNumber(point.longitude, kDegreeDecimals) + QLatin1Char(' ')
        + fixedNumber(point.latitude, kDegreeDecimals) + QStringLiteral(" 0");
}

// True for an empty list as well, but kmlDocument() leaves empty segments out.
bool allTimed(const QVector<TrackPoint> &points)
{
    return std::all_of(points.begin(), points.end(), [](const TrackPoint &p) { return p.time.has_value(); });
}

// A gx:Track (a time for every position) when the points have times, else a plain LineString.
void writeKmlPlacemark(QXmlStreamWriter &xml, const TrackSegment &segment)
{
    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), displayPath(segment.name));
    if (allTimed(segment.points)) {
        xml.writeStartElement(QLatin1String(kGxNamespace), QStringLiteral("Track"));
        // Reading *point.time relies on allTimed(). Readers pair the nth when with the nth coord,
        // so both loops must run over the same points in the same order.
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
    // Only the last suffix counts, in upper or lower case: "Trip.GPX" is GPX, "a.gpx.kml" is KML.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("gpx"))
        return TrackFormat::Gpx;
    if (suffix == QLatin1String("kml"))
        return TrackFormat::Kml;
    return std::nullopt;
}

bool hasFix(const TRVAviGpsData::Record &gps)
{
    // No satellites means no fix, whatever the coordinates say. NaN or infinity is refused here,
    // so trackPoints() needs no check of its own for the position.
    if (gps.SatelliteUsedCount == 0 || !std::isfinite(gps.Latitude) || !std::isfinite(gps.Longitude))
        return false;
    // Exactly 0, 0 is taken as an empty position; a single zero, on the equator or the prime
    // meridian, is still valid.
    if (gps.Latitude == 0 && gps.Longitude == 0)
        return false;
    // The limits are in degrees, so the ddmm.mmmm values are converted first: 9000 is 90 degrees.
    return std::fabs(nmeaToDegrees(gps.Latitude)) <= 90 && std::fabs(nmeaToDegrees(gps.Longitude)) <= 180;
}

QVector<TrackPoint> trackPoints(const TrackRecording &recording)
{
    QVector<TrackPoint> points;
    const qsizetype count = qsizetype(recording.gps.size());
    // Without a usable movie length one second per sample is assumed.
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
        // The index counts every sample, also those skipped for lacking a fix, so a gap in
        // reception stays a gap in time. Four samples over 6 seconds fall at 0, 1.5, 3 and 4.5
        // seconds.
        if (recording.start)
            point.time = recording.start->addMSecs(
                qint64(std::llround(double(i) * length * 1000.0 / double(count))));
        // Non-finite values become 0, so the documents hold plain numbers. Unit 1 is mph: 50
        // becomes 80.4672 km/h.
        const double speed = std::isfinite(gps.SpeedOverGround) ? gps.SpeedOverGround : 0.0;
        point.speedKmh = gps.unit == 1 ? speed * kKmhPerMph : speed;
        point.hdop = std::isfinite(gps.HDOP) ? gps.HDOP : 0.0;
        point.satellites = gps.SatelliteUsedCount;
        points.append(point);
    }
    return points;
}

namespace {

constexpr int kMaxZoneHours = 14;
const char kSettingFileName[] = "config.bin";

int channelOf(const TRVMedia &media)
{
    return mediaNameDirection(media.mediaName());
}

// What the library scan would list, and any .mp4: a track written there would pass for a
// recording, or destroy one.
bool isRecordingName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mp4"))
        return true;
    return suffix == QLatin1String("avi") && TRVMediaList::createMediaByPath(path) != nullptr;
}

// Device and inode together identify a file, so hard links and different spellings of a path are
// recognised.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TrackExportOutcome outcome(TrackExportOutcome::Status status, const QString &message)
{
    TrackExportOutcome result;
    result.status = status;
    result.message = message;
    return result;
}

// Refusals decided before anything is read; Written when out may be written.
TrackExportOutcome checkOutput(const TrackExportRequest &request)
{
    using Status = TrackExportOutcome::Status;
    const QString shown = displayPath(request.out);
    if (isRecordingName(request.out))
        return outcome(
            Status::OutputIsRecording, QStringLiteral("the output would be a recording: ") + shown);
    const QByteArray bytes = nativePath(request.out);
    struct stat linkInfo;
    // lstat() looks at the link itself, so a dangling symbolic link counts as existing output and
    // does not pass for a new file.
    if (::lstat(bytes.constData(), &linkInfo) != 0)
        return outcome(Status::Written, QString()); // a new file (or the writer says why not)
    if (!request.replace)
        return outcome(Status::OutputExists, QStringLiteral("the output exists: ") + shown);
    struct stat info;
    if (::stat(bytes.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return outcome(Status::OutputNotRegular, QStringLiteral("not a regular file: ") + shown);
    // A link named trip.gpx may lead to a recording, so the name at its end is checked as well.
    char resolved[PATH_MAX];
    if (::realpath(bytes.constData(), resolved) && isRecordingName(pathFromNative(resolved)))
        return outcome(Status::OutputIsRecording,
            QStringLiteral("the output would replace a recording: ") + displayPath(pathFromNative(resolved)));
    // Last come the inputs themselves, whatever they are called: this finds an output that is a
    // hard link to one of them.
    for (const TRVMediaPtr &media : request.recordings) {
        struct stat input;
        if (::stat(nativePath(media->path()).constData(), &input) == 0 && sameFile(input, info))
            return outcome(
                Status::OutputIsRecording, QStringLiteral("the output would replace a recording: ") + shown);
    }
    return outcome(Status::Written, QString());
}

// The description of the zones the recordings' names were read in, distinct ones once each.
QString zonesDescription(const QVector<TrackRecording> &recordings)
{
    QStringList zones;
    for (const TrackRecording &recording : recordings) {
        // A recording without a start time made no use of its zone.
        if (!recording.start)
            continue;
        const QString zone = recording.zone.description();
        if (!zones.contains(zone))
            zones << zone;
    }
    if (zones.isEmpty())
        return QStringLiteral("The recordings' names carry no time.");
    return QStringLiteral("Times of the recordings' names read in ") + zones.join(QStringLiteral("; "))
        + QStringLiteral("; written here in UTC.");
}

} // namespace

QString zoneOffsetText(int offsetSeconds)
{
    // The sign is taken off before dividing, so hours and minutes both come out positive: -12600
    // seconds are 210 minutes, "UTC-03:30".
    const int magnitude = std::abs(offsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(QChar(offsetSeconds < 0 ? u'-' : u'+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

std::optional<int> parseZoneOffset(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([+-]?)([0-9]{1,2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(2).toInt();
    const int minutes = match.captured(3).toInt();
    // Offsets up to 14:00 either way are accepted, so "14:00" passes and "14:01" does not.
    if (minutes >= 60 || hours > kMaxZoneHours || (hours == kMaxZoneHours && minutes > 0))
        return std::nullopt;
    // No sign means east of UTC: "5:30" gives 19800, "-3:30" gives -12600.
    const int seconds = hours * 3600 + minutes * 60;
    return match.captured(1) == QLatin1String("-") ? -seconds : seconds;
}

QString TrackZone::description() const
{
    switch (source) {
    case Source::Chosen:
        return QStringLiteral("the chosen zone ") + zoneOffsetText(offsetSeconds);
    case Source::CameraSettings:
        return QStringLiteral("the camera's zone ") + zoneOffsetText(offsetSeconds)
            + (summerTime ? QStringLiteral(" (summer time)") : QString()) + QStringLiteral(" from ")
            + displayPath(settingsPath);
    case Source::Computer:
        break;
    }
    // For the computer's zone settingsPath tells why it was used: empty means no settings file was
    // found, otherwise the file found had a zone index outside the table.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return QStringLiteral("this computer's zone") + (zone.isEmpty() ? QString() : QStringLiteral(" ") + zone)
        + (settingsPath.isEmpty() ? QStringLiteral(", no config.bin above the recording")
                                  : QStringLiteral(", as ") + displayPath(settingsPath)
                    + QStringLiteral(" names no zone of the camera's table"));
}

// The path is compared too, so equal offsets from two settings files count as different zones.
bool TrackZone::operator==(const TrackZone &other) const
{
    return source == other.source && offsetSeconds == other.offsetSeconds && summerTime == other.summerTime
        && settingsPath == other.settingsPath;
}

// Looks for the settings file in the recording's folder and then in each folder above it, up to
// the root; the nearest one that can be read decides.
TrackZone cameraZoneOf(const QString &recordingPath)
{
    // String work only: the path may hold bytes that are not UTF-8 (kept by NativePath).
    QString folder = QFileInfo(TRVMedia::normalisedPath(recordingPath)).path();
    while (true) {
        const QString candidate = folder == QLatin1String("/")
            ? QStringLiteral("/") + QLatin1String(kSettingFileName)
            : folder + QLatin1Char('/') + QLatin1String(kSettingFileName);
        _FILEDATA record;
        if (readSettingFile(candidate, record)) {
            TrackZone zone;
            zone.settingsPath = candidate;
            // The search ends at this file even when its index is outside the table. The path is
            // kept so that description() can name it.
            if (record.time_gmt < 0 || record.time_gmt >= kTimeZoneCount)
                return zone;
            const int value = timeZoneAt(record.time_gmt).value; // signed hhmm
            zone.source = TrackZone::Source::CameraSettings;
            zone.summerTime = record.summer_time != 0;
            // Division and remainder both keep the sign, so the parts add up: -330 gives -3 hours
            // and -30 minutes, -12600 seconds, and summer time raises that to -9000.
            zone.offsetSeconds = value / 100 * 3600 + value % 100 * 60 + (zone.summerTime ? 3600 : 0);
            return zone;
        }
        if (folder == QLatin1String("/") || folder.isEmpty())
            return TrackZone();
        // With no slash left, or only the leading one, the next and last folder is the root, which
        // ends the loop.
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
    }
}

std::optional<QDateTime> recordingStartTime(const TRVMedia &media, const TrackZone &zone)
{
    // Year 0 stands for a name without a time.
    if (media.year() == 0)
        return std::nullopt;
    // Fields the name accepts past their range (hour 24, second 60, 31 February) roll over.
    const QDate first(media.year(), media.month(), 1);
    const QDateTime midnight = zone.source == TrackZone::Source::Computer
        ? QDateTime(first, QTime(0, 0), Qt::LocalTime)
        : QDateTime(first, QTime(0, 0), QTimeZone(zone.offsetSeconds));
    return midnight.addDays(media.day() - 1)
        .addSecs(media.hour() * 3600 + media.minute() * 60 + media.second());
}

// Fills recording only once all checks have passed, so after false it is unchanged. error must
// point to a string, as each failure writes its text there.
bool readTrackRecording(
    const TRVMedia &media, const TrackZone &zone, TrackRecording *recording, QString *error)
{
    TRVBlackBoxData data;
    const QString shown = displayPath(media.path());
    switch (data.readStreamInformation(nativePath(media.path()).constData())) {
    case TRVBlackBoxData::ReadResult::CannotOpen:
        *error = QStringLiteral("cannot open: ") + shown;
        return false;
    case TRVBlackBoxData::ReadResult::NoTrack:
        *error = QStringLiteral("no telemetry track: ") + shown;
        return false;
    case TRVBlackBoxData::ReadResult::Read:
        break;
    }
    if (data.count() == 0) {
        *error = QStringLiteral("no telemetry samples: ") + shown;
        return false;
    }
    recording->fileName = media.fileName();
    recording->channel = channelOf(media);
    recording->zone = zone;
    recording->start = recordingStartTime(media, zone);
    recording->lengthSeconds = movieLengthSeconds(media.path());
    recording->gps = data.gpsData();
    return true;
}

QVector<TrackSegment> trackSegments(QVector<TrackRecording> recordings)
{
    // Recordings with a start come first, by time; the others follow, and the stable sort keeps
    // them in the order given. The time order matters for the overlap test below, which lets the
    // earlier recording win.
    std::stable_sort(
        recordings.begin(), recordings.end(), [](const TrackRecording &a, const TrackRecording &b) {
            if (a.start && b.start)
                return a.start->toMSecsSinceEpoch() < b.start->toMSecsSinceEpoch();
            return a.start.has_value() && !b.start.has_value();
        });
    QHash<int, qint64> writtenUntil; // per channel, the last point time written (ms since the epoch)
    QVector<TrackSegment> segments;
    for (const TrackRecording &recording : std::as_const(recordings)) {
        TrackSegment segment { recording.fileName, {} };
        for (const TrackPoint &point : trackPoints(recording)) {
            if (point.time) {
                const qint64 ms = point.time->toMSecsSinceEpoch();
                const auto last = writtenUntil.constFind(recording.channel);
                // If one recording runs to 12:01:00 and the next of its channel starts at
                // 12:00:59, the next one's points up to and including 12:01:00 are dropped.
                // Channels are kept apart because two of them covering the same minute would
                // otherwise erase each other's points.
                if (last != writtenUntil.cend() && ms <= *last)
                    continue;
                writtenUntil.insert(recording.channel, ms);
            }
            // Points without a time cannot be compared and are all kept.
            segment.points.append(point);
        }
        // Added even when empty; the document builders pass over such segments.
        segments.append(segment);
    }
    return segments;
}

QByteArray gpxDocument(
    const QString &title, const QString &description, const QVector<TrackSegment> &segments)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    // Namespaces declared before the first element end up on the root, so the extension elements
    // below can use the prefix without declaring it again.
    xml.writeDefaultNamespace(QLatin1String(kGpxNamespace));
    xml.writeNamespace(QLatin1String(kTrackExtensionNamespace), QStringLiteral("torva"));
    xml.writeStartDocument();
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("gpx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Torva Viewer"));
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("metadata"));
    xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("name"), displayPath(title));
    xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("desc"), description);
    xml.writeEndElement(); // metadata
    xml.writeStartElement(QLatin1String(kGpxNamespace), QStringLiteral("trk"));
    xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("name"), displayPath(title));
    xml.writeTextElement(QLatin1String(kGpxNamespace), QStringLiteral("desc"), description);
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

QByteArray kmlDocument(
    const QString &title, const QString &description, const QVector<TrackSegment> &segments)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    // Elements written without a namespace below fall under this default one.
    xml.writeDefaultNamespace(QLatin1String(kKmlNamespace));
    xml.writeNamespace(QLatin1String(kGxNamespace), QStringLiteral("gx"));
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), displayPath(title));
    xml.writeTextElement(QStringLiteral("description"), description);
    for (const TrackSegment &segment : segments) {
        if (!segment.points.isEmpty())
            writeKmlPlacemark(xml, segment);
    }
    xml.writeEndElement(); // Document
    xml.writeEndElement(); // kml
    xml.writeEndDocument();
    return bytes;
}

TrackExportOutcome writeTracks(const TrackExportRequest &request)
{
    using Status = TrackExportOutcome::Status;
    TrackExportOutcome result = checkOutput(request);
    if (!result.ok())
        return result;
    // A format given in the request wins over the file name's suffix.
    const std::optional<TrackFormat> format
        = request.format ? request.format : trackFormatForFileName(request.out);
    if (!format)
        return outcome(Status::NotTrackFileName,
            QStringLiteral("not a .gpx or .kml file name: ") + displayPath(request.out));

    QVector<TrackRecording> recordings;
    QHash<QString, TrackZone> zoneOfFolder; // a card's recordings share a few folders
    for (const TRVMediaPtr &media : request.recordings) {
        TrackZone zone;
        if (request.zone) {
            zone = *request.zone;
        } else {
            // cameraZoneOf() depends on the folder only, so one search serves all recordings in
            // it. A zone given in the request skips the search.
            const auto known = zoneOfFolder.constFind(media->dir());
            zone = known != zoneOfFolder.cend() ? *known : cameraZoneOf(media->path());
            zoneOfFolder.insert(media->dir(), zone);
        }
        TrackRecording recording;
        QString error;
        // An unreadable recording is noted and the rest go on. result is reused to the end, so the
        // notes reach the caller with whichever status follows.
        if (readTrackRecording(*media, zone, &recording, &error))
            recordings.append(recording);
        else
            result.skipped << error;
    }
    const QVector<TrackSegment> segments = trackSegments(recordings);
    // Also the end when each recording was skipped, so no empty document replaces an existing
    // file.
    if (!hasPoints(segments)) {
        result.status = Status::NoFix;
        result.message = QStringLiteral("no position with a fix to export");
        return result;
    }
    // The first requested recording names the track, even if it was skipped.
    const QString title = request.recordings.isEmpty() ? QString() : request.recordings.first()->fileName();
    const QString description = zonesDescription(recordings);
    const QByteArray bytes = *format == TrackFormat::Gpx ? gpxDocument(title, description, segments)
                                                         : kmlDocument(title, description, segments);
    // The whole document is ready in memory before the output is touched.
    TRVFileWriter writer;
    if (!writer.replaceFile(request.out, bytes)) {
        result.status = writer.refusedTarget() ? Status::OutputNotRegular : Status::WriteFailed;
        result.message = writer.errorString();
        return result;
    }
    result.status = Status::Written;
    result.message.clear();
    return result;
}
