/*
 * Checks the path from recordings to a GPX or KML track: which samples become points, their UTC
 * times, the choice of time zone, the merging of overlapping recordings, and the refusal to
 * overwrite recordings or special files. Most tests write small telemetry files into the fixture's
 * folder, run the export command as a separate process and let gpsbabel read the result back, so
 * the output is judged by an independent parser. One test calls trackSegments() and writeTracks()
 * directly. Expected times rest on the Seoul time zone that the fixture sets before the first
 * test.
 */
#include "TrackExport.h"
#include "ClipMaker.h"
#include "NativePath.h"
#include "NmeaPosition.h"
#include "SettingFile.h"
#include "SettingRecord.h"
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"
#include "ToolCommands.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. toolBytes() hands the variable to posix_spawn, so
// the child sees the TZ that the fixture has set.
extern char **environ;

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

// Runs torva-tool export with arguments passed as bytes (QProcess would make them text first);
// the exit status.
int toolBytes(const QByteArrayList &args)
{
    const QByteArray program = QFile::encodeName(testsupport::toolPath());
    QByteArrayList words { program, "export" };
    words << args;
    // The pointers lead into the buffers of words, so words must stay alive and unchanged until
    // the spawn. A QByteArray ends in a zero byte, which makes each one a C string, and argv
    // itself needs the closing null pointer.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stdout is dropped; stderr is inherited, so the tool's messages still appear in the test
    // log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // posix_spawn returns its error number directly. -1 means not started or not waited for and -2
    // means ended by a signal; neither can be mistaken for an exit status, which is 0 to 255.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// What the export command itself prints on stdout, run in this process.
QString commandOutput(const QStringList &args)
{
    QTemporaryFile capture;
    if (!capture.open())
        return QString();
    // Text still in the stdio buffer belongs to the test run. Without this flush it would land in
    // the capture file, and without the one after the command the captured text would reach the
    // real stdout.
    std::fflush(stdout);
    const int saved = ::dup(1);
    ::dup2(capture.handle(), 1);
    runExportCommand(args);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    // The duplicated descriptor shares its file position with the capture's own handle, so after
    // the command it stands at the end of the output.
    capture.seek(0);
    return QString::fromUtf8(capture.readAll());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A config.bin whose camera clock is at position `zone` of the camera's table.
void writeSettings(const QString &path, qint32 zone, quint32 summerTime = 0)
{
    _FILEDATA record;
    // The defaults fill the whole record first; only the two clock fields then differ from case to
    // case.
    fillDefaultSettings(record);
    record.time_gmt = zone;
    record.summer_time = summerTime;
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(writeSettingFile(record, path).isEmpty()) << path.toStdString();
}

QString gpsbabel(const QString &format, const QString &file, const QString &outFormat)
{
    // -t makes gpsbabel handle tracks, and -F with a dash sends the converted text to stdout, so
    // no second file is needed.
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
    // Columns are found by name, because a track without times may have no Date and Time columns.
    // The points then keep a utcMs of 0.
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
            // The time may carry a fraction of a second or not, so the longer pattern is tried
            // first and the shorter one after it.
            QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
            if (!when.isValid())
                when = QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
            // The text was parsed as local time. This relabels the same clock reading as UTC
            // without shifting it; otherwise every value would be off by the nine hours of Seoul.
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
    // A different count ends the comparison here, before the loop could index past the end of
    // actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A millionth of a degree of latitude is about 11 cm, enough for rounding in the text;
        // times have to match to the millisecond.
        EXPECT_NEAR(actual[i].latitude, expected[i].latitude, 1e-6) << i;
        EXPECT_NEAR(actual[i].longitude, expected[i].longitude, 1e-6) << i;
        EXPECT_EQ(actual[i].utcMs, expected[i].utcMs) << i;
    }
}

// Gives each test a temporary folder of its own, so file names can be used again and folder
// listings hold only what that test made.
class TrackExport : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Names carry the camera's local time; the export writes UTC. Seoul has no daylight saving.
        qputenv("TZ", "Asia/Seoul");
        // The C library keeps the zone it has read, so a changed TZ needs this call. It matters
        // for code that runs in this process, such as commandOutput() and the writeTracks() calls.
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
    // With 60 bytes left the track cannot be read. The export is expected to warn about this
    // recording, go on with the others and still return 0.
    ASSERT_TRUE(cut.resize(60));

    // Last, a real 2 s clip with four samples: half a second apart.
    const QString clip = path("alwa_20240517_083010_F.mp4");
    ClipOptions options;
    // Length over sample count gives the step: 2 s / 4 = 500 ms, so sample 3 falls at 08:30:11.5.
    options.durationSeconds = 2;
    QString error;
    ASSERT_TRUE(makeClip(clip, options, &error)) << error.toStdString();
    const QVector<TelemetrySample> last = samples(4);
    ASSERT_TRUE(injectTelemetry(clip, last, &error)) << error.toStdString();

    auto degrees = [](double nmea) { return nmeaToDegrees(nmea); };
    // 08:30 in Seoul is 23:30 UTC on the day before. Samples that are left out still take up their
    // second: samples 1 and 2 are missing, yet sample 3 stays at 23:30:03. South and west appear
    // as negative degrees, and the clip's points come last although it is given first.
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
        // gpsbabel turns a KML track into a <trk> of its own, while the segments of a GPX file
        // stay inside one. The count is 2 because the damaged recording gives no points.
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
    // The name holds no date, so no start time can be taken from it. Its ampersand is also special
    // in XML: copied unescaped into the KML, it would keep gpsbabel from reading the file.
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

    // With --force replacing is allowed, so the old file survives only because there are no
    // points: one recording has no satellites in any sample, the other an empty table.
    const ToolRun run = tool({ QStringLiteral("--force"), QStringLiteral("--gpx"), out,
        path("alwa_20240517_090000_F.mp4"), path("alwa_20240517_090100_F.mp4") });
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QLatin1String("nothing written"))) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(out).size(), 0); // the file there before is untouched
    // The two recordings and kept.gpx make three; a temporary file left behind would be a fourth.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(TrackExport, Arguments)
{
    const QString rec = path("alwa_20240517_083000_F.mp4");
    ASSERT_TRUE(writeTelemetryFile(rec, samples(2)));
    const QString dashed = path("-odd.mp4");
    ASSERT_TRUE(writeTelemetryFile(dashed, samples(2)));
    const QString out = path("out.gpx");
    // Code 2 covers wrong usage: no output name, no input, two formats at once, an unknown option,
    // a missing input. The last case succeeds without --force because the refused ones before it
    // have left no out.gpx behind.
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
    // Both files were written from the same two samples, so equal sizes show that rec still holds
    // its own data.
    EXPECT_EQ(QFileInfo(rec).size(), QFileInfo(dashed).size()); // the recording was not replaced
    // After "--" a name that starts with a dash is a file, not an option.
    EXPECT_TRUE(tool({ QStringLiteral("--gpx"), out, QStringLiteral("--"), QStringLiteral("-odd.mp4") })
                    .err.contains(QLatin1String("no such file: -odd.mp4")));

    const ToolRun help = tool({ QStringLiteral("--help") });
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("usage: torva-tool export [--force] [--zone")))
        << help.out.toStdString();
    // The program's help is the command's own, with how the zone is chosen.
    EXPECT_TRUE(help.out.contains(QLatin1String("time_gmt")) && help.out.contains(QLatin1String("--force")))
        << help.out.toStdString();
}

TEST_F(TrackExport, TheFileNameChoosesTheFormat)
{
    TrackRecording recording;
    recording.fileName = QStringLiteral("alwa_20240517_083000_F.mp4");
    recording.start = QDateTime(QDate(2024, 5, 17), QTime(8, 30, 0), Qt::LocalTime);
    // Two samples in one second are 500 ms apart, so point 1 is due at 08:30:00.500 local time,
    // which is 23:30:00.500 UTC on May 16.
    recording.lengthSeconds = 1;
    TRVAviGpsData::Record fix { 3735.1234, 12700.5, 0.9, 50.0, 'N', 'E', 8, 1 };
    recording.gps = { TRVAviGpsData(fix), TRVAviGpsData(fix) };
    const QVector<TrackSegment> segments = trackSegments({ recording });
    ASSERT_EQ(segments.size(), 1);
    ASSERT_EQ(segments[0].points.size(), 2);
    // The final 1 in the record is the unit for miles: 50 * 1.609344 = 80.467.
    EXPECT_NEAR(segments[0].points[1].speedKmh, 80.467, 1e-3); // stored in miles an hour
    EXPECT_EQ(
        segments[0].points[1].time->toUTC(), QDateTime(QDate(2024, 5, 16), QTime(23, 30, 0, 500), Qt::UTC));

    // Through the one writer the viewer and the tool share: the format by the name's extension.
    const QString rec = path("alwa_20240517_083000_F.mp4");
    ASSERT_TRUE(writeTelemetryFile(rec, samples(2)));
    TrackExportRequest request;
    request.recordings = { TRVMedia::mediaWithPath(rec) };
    // The upper-case name shows that the extension is compared without regard to case.
    for (const char *name : { "upper.GPX", "lower.kml" }) {
        request.out = path(name);
        const TrackExportOutcome result = writeTracks(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        const QString format = QLatin1String(name).endsWith(QLatin1String("GPX")) ? QStringLiteral("gpx")
                                                                                  : QStringLiteral("kml");
        const std::vector<Point> points = readBack(format, request.out);
        ASSERT_EQ(points.size(), 2u) << name;
        EXPECT_NEAR(points[0].latitude, nmeaToDegrees(sample(0).latitude), 1e-6);
        EXPECT_NEAR(points[0].longitude, nmeaToDegrees(sample(0).longitude), 1e-6);
    }
    request.out = path("track.txt");
    // An extension that is neither format is refused before anything is created.
    EXPECT_EQ(writeTracks(request).status, TrackExportOutcome::Status::NotTrackFileName);
    EXPECT_FALSE(QFileInfo::exists(request.out));
}

TEST_F(TrackExport, TheOutputIsNeverARecordingNorAFileNotAskedToBeReplaced)
{
    const QString front = path("alwa_20240517_083000_F.mp4");
    const QString rear = path("alwa_20240517_083000_R.mp4");
    const QString avi = path("event_20240517_083000_F.avi");
    ASSERT_TRUE(writeTelemetryFile(front, samples(3)));
    ASSERT_TRUE(writeTelemetryFile(rear, samples(4)));
    ASSERT_TRUE(writeTelemetryFile(avi, samples(5)));
    const QString earlier = path("earlier.gpx");
    ASSERT_TRUE(testsupport::touchFile(dir.path(), QStringLiteral("earlier.gpx"), "kept").size() > 0);
    ASSERT_EQ(::symlink(nativePath(rear).constData(), nativePath(path("link.gpx")).constData()), 0);
    ASSERT_EQ(::link(nativePath(front).constData(), nativePath(path("hard.gpx")).constData()), 0);
    // The three recordings have 3, 4 and 5 samples, so their contents differ and a mix-up would
    // show when they are compared below.
    const QByteArray frontBytes = contents(front), rearBytes = contents(rear), aviBytes = contents(avi);

    const QString force = QStringLiteral("--force");
    const struct
    {
        QStringList args;
        const char *says;
    } refused[] = {
        { { QStringLiteral("--gpx"), rear, front }, "recording" }, // not an input, still a recording
        { { force, QStringLiteral("--gpx"), rear, front }, "recording" },
        { { force, QStringLiteral("--kml"), avi, front }, "recording" },
        { { QStringLiteral("--gpx"), path("new.MP4"), front }, "recording" }, // any .mp4, even a new one
        { { force, QStringLiteral("--gpx"), path("link.gpx"), front }, "recording" }, // a link to one
        { { force, QStringLiteral("--gpx"), path("hard.gpx"), front }, "recording" }, // an input's other name
        { { QStringLiteral("--gpx"), earlier, front }, "--force" },
    };
    for (const auto &c : refused) {
        // --force permits replacing an old track but does not lift the protection of recordings,
        // which also holds through symbolic and hard links. The expected words tell the two kinds
        // of refusal apart.
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.code, 2) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
    EXPECT_EQ(contents(front), frontBytes);
    EXPECT_EQ(contents(rear), rearBytes);
    EXPECT_EQ(contents(avi), aviBytes);
    EXPECT_EQ(contents(earlier), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(path("new.MP4")));

    // Asked for, an existing track is replaced in one step (a new file renamed over it), mode kept.
    ASSERT_EQ(::chmod(nativePath(earlier).constData(), 0640), 0);
    struct stat before;
    ASSERT_EQ(::stat(nativePath(earlier).constData(), &before), 0);
    const ToolRun run = tool({ force, QStringLiteral("--gpx"), earlier, front });
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    struct stat after;
    ASSERT_EQ(::stat(nativePath(earlier).constData(), &after), 0);
    // The mask keeps the permission bits and drops the file type, so a plain octal mode can be
    // compared.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number. An equal number would mean the old file was overwritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(readBack(QStringLiteral("gpx"), earlier).size(), 3u);
}

TEST_F(TrackExport, FifosAndDevicesAreNotReplaced)
{
    const QString rec = path("alwa_20240517_083000_F.mp4");
    ASSERT_TRUE(writeTelemetryFile(rec, samples(3)));
    // A plain open of a FIFO for writing waits until someone reads from it, and here nobody does.
    // The tool has to refuse it before such an open, or this test would hang.
    const QByteArray fifo = nativePath(path("pipe.gpx"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
    QByteArrayList targets { fifo };
    // A node of its own for /dev/full: the real one must not be risked.
    const QByteArray device = nativePath(path("full.gpx"));
    // Making a device node needs root; without it, or where mknod is refused, the test covers the
    // FIFO alone. Device 1, 7 is /dev/full on Linux.
    if (::geteuid() == 0 && ::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        targets << device;
    for (const QByteArray &target : targets) {
        for (const bool force : { false, true }) {
            QStringList args { QStringLiteral("--gpx"), QString::fromLocal8Bit(target), rec };
            if (force)
                args.prepend(QStringLiteral("--force"));
            const ToolRun run = tool(args);
            EXPECT_EQ(run.code, 2) << args.join(QLatin1Char(' ')).toStdString() << run.err.toStdString();
            struct stat info;
            // lstat looks at the name itself. A regular file here would mean that the export had
            // renamed its output over the FIFO or device.
            ASSERT_EQ(::lstat(target.constData(), &info), 0);
            EXPECT_FALSE(S_ISREG(info.st_mode)) << target.constData();
        }
    }
}

TEST_F(TrackExport, NamesThatAreNotUtf8KeepTheirBytes)
{
    const QByteArray folder = nativePath(dir.path());
    // 0xff and 0xfe occur nowhere in valid UTF-8, so this name would not survive a trip through
    // QString as UTF-8. That is why the file is renamed with the plain system call.
    const QByteArray input = folder + "/rec\xff\xfe.mp4";
    ASSERT_TRUE(writeTelemetryFile(path("plain.mp4"), samples(3)));
    ASSERT_EQ(::rename(nativePath(path("plain.mp4")).constData(), input.constData()), 0);
    ASSERT_TRUE(writeTelemetryFile(path("other.mp4"), samples(2)));

    EXPECT_EQ(toolBytes({ "--gpx", folder + "/o\xff.gpx", nativePath(path("other.mp4")) }), 0);
    EXPECT_EQ(toolBytes({ "--kml", folder + "/p.kml", input }), 0); // read at its own bytes
    QByteArrayList names;
    // The folder is listed with readdir because its entries keep the raw bytes that are compared
    // below.
    if (DIR *listing = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(listing))
            names << QByteArray(entry->d_name);
        ::closedir(listing);
    }
    EXPECT_TRUE(names.contains(QByteArray("o\xff.gpx"))) << names.join(' ').toStdString();
    // EF BF BD is the UTF-8 form of the replacement character, which a lossy conversion would have
    // put in place of 0xff.
    EXPECT_FALSE(names.contains(QByteArray("o\xef\xbf\xbd.gpx")));
    // Three points prove that the renamed file was read, since other.mp4 holds only two samples.
    EXPECT_EQ(readBack(QStringLiteral("kml"), path("p.kml")).size(), 3u);
    // QTemporaryDir cannot remove names it cannot spell.
    for (const QByteArray &name : { QByteArray(folder + "/o\xff.gpx"), input })
        ::unlink(name.constData());
}

TEST_F(TrackExport, TimesAreReadInTheCamerasZone)
{
    // The card's config.bin names the camera's zone; this computer is in Seoul (+09:00).
    const QString card = path("card");
    const QString rec = card + QStringLiteral("/Normal/alwa_20240517_083000_F.mp4");
    QDir().mkpath(card + QStringLiteral("/Normal"));
    ASSERT_TRUE(writeTelemetryFile(rec, samples(2)));
    const QString settings = card + QStringLiteral("/config.bin");
    const QString out = path("zone.gpx");
    // The recording starts at 08:30 by the camera's clock, and UTC is that minus the offset: at
    // -08:00 it is 16:30, with summer time (-07:00) 15:30, at +05:30 it is 03:00. An explicit
    // --zone wins over config.bin. Without a usable setting the computer's +09:00 applies and
    // gives 23:30 on the day before.
    const struct
    {
        qint32 zone; // -2: no config.bin
        quint32 summerTime;
        QStringList options;
        const char *firstUtc;
        const char *says;
    } cases[] = {
        { 4, 0, {}, "2024-05-17T16:30:00.000", "the camera's zone UTC-08:00 from " }, // -08:00
        { 4, 1, {}, "2024-05-17T15:30:00.000", "UTC-07:00 (summer time)" },
        { 22, 0, {}, "2024-05-17T03:00:00.000", "the camera's zone UTC+05:30" }, // +05:30
        { -1, 0, {}, "2024-05-16T23:30:00.000", "this computer's zone" }, // no zone in the table
        { -2, 0, {}, "2024-05-16T23:30:00.000", "no config.bin above the recording" },
        { 4, 0, { QStringLiteral("--zone"), QStringLiteral("+01:00") }, "2024-05-17T07:30:00.000",
            "the chosen zone UTC+01:00" },
        { 4, 0, { QStringLiteral("--zone"), QStringLiteral("local") }, "2024-05-16T23:30:00.000",
            "this computer's zone" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        // Both files are left from the case before: old settings would spoil the case without
        // config.bin, and an existing output would be refused because --force is not given.
        QFile::remove(settings);
        QFile::remove(out);
        if (c.zone != -2)
            writeSettings(settings, c.zone, c.summerTime);
        const ToolRun run = tool(c.options + QStringList { QStringLiteral("--gpx"), out, rec });
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const std::vector<Point> points = readBack(QStringLiteral("gpx"), out);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].utcMs, utc(c.firstUtc));
        const QByteArray text = contents(out);
        EXPECT_TRUE(text.contains(c.says)) << text.left(600).toStdString();
        // The path of config.bin has to be named in the track only when the zone was really taken
        // from that file.
        if (c.zone >= 0 && c.options.isEmpty()) {
            EXPECT_TRUE(text.contains(settings.toUtf8()));
        }
    }

    // A copied card inside a folder that holds another card's settings: the nearest one counts.
    writeSettings(path("config.bin"), 22);
    // The outer file is written only after the loop, since the case without config.bin needs every
    // folder above the recording to be free of one. The card's own -08:00 must win: 16:30 UTC,
    // where the outer +05:30 would give 03:00.
    writeSettings(settings, 4);
    ASSERT_EQ(tool({ QStringLiteral("--kml"), path("zone.kml"), rec }).code, 0);
    EXPECT_EQ(readBack(QStringLiteral("kml"), path("zone.kml")).at(0).utcMs, utc("2024-05-17T16:30:00.000"));
    EXPECT_TRUE(contents(path("zone.kml")).contains("UTC-08:00"));

    // "+9" is refused, not read as +09:00; the accepted case above uses the full form with hours
    // and minutes.
    EXPECT_EQ(
        tool({ QStringLiteral("--zone"), QStringLiteral("+9"), QStringLiteral("--gpx"), out, rec }).code, 2);
    // The command's own help says how the zone is chosen.
    const QString help = commandOutput({ QStringLiteral("--help") });
    EXPECT_TRUE(help.contains(QLatin1String("--zone")) && help.contains(QLatin1String("config.bin")))
        << help.toStdString();
}

TEST_F(TrackExport, OverlappingRecordingsAreWrittenOnceInTimeOrder)
{
    // The event clip of 08:30:08 repeats seconds 8 to 14 of the always recording of 08:30:00.
    const QString always = path("alwa_20240517_083000_F.mp4");
    const QString event = path("event_20240517_083008_F.mp4");
    const QString rear = path("alwa_20240517_083000_R.mp4");
    ASSERT_TRUE(writeTelemetryFile(always, samples(15)));
    ASSERT_TRUE(writeTelemetryFile(event, samples(20)));
    ASSERT_TRUE(writeTelemetryFile(rear, samples(15)));

    const QString out = path("front.gpx");
    // The event is named first, so the order of the points cannot come from the order of the
    // arguments.
    ASSERT_EQ(tool({ QStringLiteral("--gpx"), out, event, always }).code, 0);
    const std::vector<Point> points = readBack(QStringLiteral("gpx"), out);
    // The always recording covers seconds 0 to 14 and the event 8 to 27. The 7 shared seconds
    // count once: 15 + 20 - 7 = 28.
    ASSERT_EQ(points.size(), 28u); // 08:30:00 to 08:30:27, each second once
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(points[i].utcMs, utc("2024-05-16T23:30:00.000") + qint64(i) * 1000) << i;

    // The rear camera's seconds are its own: none of them is left out.
    const QString both = path("both.gpx");
    ASSERT_EQ(tool({ QStringLiteral("--gpx"), both, event, always, rear }).code, 0);
    // The rear recording covers the same seconds 0 to 14 as the front one. Duplicates are dropped
    // only within one camera, so all 15 of its points are added.
    EXPECT_EQ(readBack(QStringLiteral("gpx"), both).size(), 28u + 15u);
}
