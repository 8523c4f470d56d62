#include "TrackExport.h"
#include "ClipMaker.h"
#include "NmeaPosition.h"
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <ctime>

using namespace telemetrytest;

namespace {

struct Point
{
    double latitude;
    double longitude;
    qint64 utcMs; // 0: no time
};

struct ToolRun
{
    int code;
    QString out;
    QString err;
};

ToolRun tool(const QStringList &args)
{
    ToolRun run;
    run.code = testsupport::runProgram(
        testsupport::toolPath(), QStringList { QStringLiteral("export") } + args, &run.out, &run.err);
    return run;
}

QString gpsbabel(const QString &format, const QString &file, const QString &outFormat)
{
    QString out, err;
    const int code = testsupport::runProgram(QStringLiteral("gpsbabel"),
        { QStringLiteral("-t"), QStringLiteral("-i"), format, QStringLiteral("-f"), file,
            QStringLiteral("-o"), outFormat, QStringLiteral("-F"), QStringLiteral("-") },
        &out, &err);
    EXPECT_EQ(code, 0) << err.toStdString();
    return out;
}

// The track points as gpsbabel reads them: latitude, longitude and time (utc=0: in UTC, not local).
std::vector<Point> readBack(const QString &format, const QString &file)
{
    const QStringList lines
        = gpsbabel(format, file, QStringLiteral("unicsv,utc=0")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<Point> points;
    if (lines.isEmpty())
        return points;
    const QStringList header
        = lines.first().trimmed().split(QLatin1Char(',')); // gpsbabel ends lines with CR LF
    const qsizetype lat = header.indexOf(QStringLiteral("Latitude")),
                    lon = header.indexOf(QStringLiteral("Longitude"));
    const qsizetype date = header.indexOf(QStringLiteral("Date")),
                    time = header.indexOf(QStringLiteral("Time"));
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        qint64 ms = 0;
        if (date >= 0 && time >= 0) {
            const QString text = fields.at(date) + QLatin1Char(' ') + fields.at(time);
            QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
            if (!when.isValid())
                when = QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            when.setTimeSpec(Qt::UTC);
            ms = when.toMSecsSinceEpoch();
        }
        points.push_back({ fields.at(lat).toDouble(), fields.at(lon).toDouble(), ms });
    }
    return points;
}

qint64 utc(const char *text)
{
    QDateTime when = QDateTime::fromString(QLatin1String(text), Qt::ISODateWithMs);
    when.setTimeSpec(Qt::UTC);
    return when.toMSecsSinceEpoch();
}

void expectPoints(const std::vector<Point> &actual, const std::vector<Point> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].latitude, expected[i].latitude, 1e-6) << i;
        EXPECT_NEAR(actual[i].longitude, expected[i].longitude, 1e-6) << i;
        EXPECT_EQ(actual[i].utcMs, expected[i].utcMs) << i;
    }
}

class TrackExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Names carry the camera's local time; the export writes UTC. Seoul has no daylight saving.
        qputenv("TZ", "Asia/Seoul");
        tzset();
    }
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

TEST_F(TrackExport, GpxAndKmlReadBackWithTheSamePointsAndTimes)
{
    // First recording: one sample a second; a sample without satellites and one at 0/0 are left out,
    // one is south-west.
    QVector<TelemetrySample> first = samples(5);
    first[1].satellites = 0;
    first[2].latitude = first[2].longitude = 0;
    first[4].NS = 'S';
    first[4].EW = 'W';
    ASSERT_TRUE(writeTelemetryFile(path("alwa_20240517_083000_F.mp4"), first));

    // In the middle, a recording whose track is cut short.
    ASSERT_TRUE(writeTelemetryFile(path("alwa_20240517_083005_F.mp4"), samples(3)));
    QFile cut(path("alwa_20240517_083005_F.mp4"));
    ASSERT_TRUE(cut.resize(60));

    // Last, a real 2 s clip with four samples: half a second apart.
    const QString clip = path("alwa_20240517_083010_F.mp4");
    ClipOptions options;
    options.durationSeconds = 2;
    QString error;
    ASSERT_TRUE(makeClip(clip, options, &error)) << error.toStdString();
    const QVector<TelemetrySample> last = samples(4);
    ASSERT_TRUE(injectTelemetry(clip, last, &error)) << error.toStdString();

    auto degrees = [](double nmea) { return nmeaToDegrees(nmea); };
    const std::vector<Point> expected {
        { degrees(first[0].latitude), degrees(first[0].longitude), utc("2024-05-16T23:30:00.000") },
        { degrees(first[3].latitude), degrees(first[3].longitude), utc("2024-05-16T23:30:03.000") },
        { -degrees(first[4].latitude), -degrees(first[4].longitude), utc("2024-05-16T23:30:04.000") },
        { degrees(last[0].latitude), degrees(last[0].longitude), utc("2024-05-16T23:30:10.000") },
        { degrees(last[1].latitude), degrees(last[1].longitude), utc("2024-05-16T23:30:10.500") },
        { degrees(last[2].latitude), degrees(last[2].longitude), utc("2024-05-16T23:30:11.000") },
        { degrees(last[3].latitude), degrees(last[3].longitude), utc("2024-05-16T23:30:11.500") },
    };
    // Given out of order: written in time order.
    const QStringList inputs { clip, path("alwa_20240517_083005_F.mp4"), path("alwa_20240517_083000_F.mp4") };

    for (const char *format : { "gpx", "kml" }) {
        SCOPED_TRACE(format);
        const QString out = path(format[0] == 'g' ? "track.gpx" : "track.kml");
        const ToolRun run = tool(QStringList { QStringLiteral("--") + QLatin1String(format), out } + inputs);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("alwa_20240517_083005_F.mp4"))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString(); // one warning, nothing else
        expectPoints(readBack(QLatin1String(format), out), expected);
        // One segment (GPX) or one track (KML) per recording that has points.
        const QString asGpx = gpsbabel(QLatin1String(format), out, QStringLiteral("gpx"));
        EXPECT_EQ(asGpx.count(QLatin1String(format[0] == 'g' ? "<trkseg>" : "<trk>")), 2);
    }

    // Speed (km/h, miles converted) and HDOP travel in our GPX extensions.
    QFile gpx(path("track.gpx"));
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    const QByteArray text = gpx.readAll();
    EXPECT_TRUE(text.contains("xmlns:torva=\"urn:torva-viewer:track:1\""));
    EXPECT_TRUE(text.contains("<torva:speed>30.5</torva:speed>"));
    EXPECT_TRUE(text.contains("<torva:hdop>0.90</torva:hdop>"));
}

TEST_F(TrackExport, NamesWithoutTimeGiveAnUntimedTrack)
{
    ASSERT_TRUE(writeTelemetryFile(path("clip & copy.mp4"), samples(3)));
    const QString out = path("plain.kml");
    ASSERT_EQ(tool({ QStringLiteral("--kml"), out, path("clip & copy.mp4") }).code, 0);
    const std::vector<Point> points = readBack(QStringLiteral("kml"), out);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].latitude, nmeaToDegrees(sample(2).latitude), 1e-6);
}

TEST_F(TrackExport, NothingIsWrittenWhenNoSampleRemains)
{
    QVector<TelemetrySample> noFix = samples(3);
    for (TelemetrySample &s : noFix)
        s.satellites = 0;
    ASSERT_TRUE(writeTelemetryFile(path("alwa_20240517_090000_F.mp4"), noFix));
    ASSERT_TRUE(writeTelemetryFile(path("alwa_20240517_090100_F.mp4"), {}));
    const QString out = path("kept.gpx");
    ASSERT_TRUE(QFile(out).open(QIODevice::WriteOnly));

    const ToolRun run = tool({ QStringLiteral("--gpx"), out, path("alwa_20240517_090000_F.mp4"),
        path("alwa_20240517_090100_F.mp4") });
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("nothing written"))) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(out).size(), 0); // the file there before is untouched
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(TrackExport, Arguments)
{
    const QString rec = path("alwa_20240517_083000_F.mp4");
    ASSERT_TRUE(writeTelemetryFile(rec, samples(2)));
    const QString dashed = path("-odd.mp4");
    ASSERT_TRUE(writeTelemetryFile(dashed, samples(2)));
    const QString out = path("out.gpx");
    const struct
    {
        QStringList args;
        int code;
    } cases[] = {
        { {}, 2 },
        { { QStringLiteral("--gpx") }, 2 },
        { { QStringLiteral("--gpx"), out }, 2 },
        { { QStringLiteral("--gpx"), out, QStringLiteral("--kml"), path("out.kml"), rec }, 2 },
        { { QStringLiteral("--csv"), out, rec }, 2 },
        { { QStringLiteral("--gpx"), out, path("missing.mp4") }, 2 },
        { { QStringLiteral("--gpx"), rec, rec }, 2 }, // would replace the recording
        { { QStringLiteral("--gpx"), out, QStringLiteral("--"), dashed }, 0 },
    };
    for (const auto &c : cases) {
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(QLatin1Char(' ')).toStdString() << ": "
                                    << run.err.toStdString();
        if (c.code == 2) {
            EXPECT_TRUE(run.err.contains(QLatin1String("usage: torva-tool export"))) << run.err.toStdString();
        }
    }
    EXPECT_EQ(QFileInfo(rec).size(), QFileInfo(dashed).size()); // the recording was not replaced
    // After "--" a name that starts with a dash is a file, not an option.
    EXPECT_TRUE(tool({ QStringLiteral("--gpx"), out, QStringLiteral("--"), QStringLiteral("-odd.mp4") })
                    .err.contains(QLatin1String("no such file: -odd.mp4")));

    const ToolRun help = tool({ QStringLiteral("--help") });
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("usage: torva-tool export --gpx OUT FILE...")))
        << help.out.toStdString();
}

TEST_F(TrackExport, TheFileNameChoosesTheFormat)
{
    TrackRecording recording;
    recording.fileName = QStringLiteral("alwa_20240517_083000_F.mp4");
    recording.start = QDateTime(QDate(2024, 5, 17), QTime(8, 30, 0), Qt::LocalTime);
    recording.lengthSeconds = 1;
    TRVAviGpsData::Record fix { 3735.1234, 12700.5, 0.9, 50.0, 'N', 'E', 8, 1 };
    recording.gps = { TRVAviGpsData(fix), TRVAviGpsData(fix) };
    const QVector<TrackSegment> segments = trackSegments({ recording });
    ASSERT_EQ(segments.size(), 1);
    ASSERT_EQ(segments[0].points.size(), 2);
    EXPECT_NEAR(segments[0].points[1].speedKmh, 80.467, 1e-3); // stored in miles an hour
    EXPECT_EQ(
        segments[0].points[1].time->toUTC(), QDateTime(QDate(2024, 5, 16), QTime(23, 30, 0, 500), Qt::UTC));

    QString error;
    for (const char *name : { "upper.GPX", "lower.kml" }) {
        const QString out = path(name);
        ASSERT_TRUE(writeTrackFile(out, recording.fileName, segments, &error)) << error.toStdString();
        const QString format = QLatin1String(name).endsWith(QLatin1String("GPX")) ? QStringLiteral("gpx")
                                                                                  : QStringLiteral("kml");
        const std::vector<Point> points = readBack(format, out);
        ASSERT_EQ(points.size(), 2u) << name;
        EXPECT_NEAR(points[0].latitude, 37.585390, 1e-6);
        EXPECT_NEAR(points[0].longitude, 127.008333, 1e-6);
    }
    EXPECT_FALSE(writeTrackFile(path("track.txt"), recording.fileName, segments, &error));
    EXPECT_FALSE(QFileInfo::exists(path("track.txt")));
    EXPECT_FALSE(
        writeTrackFile(path("none.gpx"), recording.fileName, { { recording.fileName, {} } }, &error));
    EXPECT_FALSE(QFileInfo::exists(path("none.gpx")));
}
