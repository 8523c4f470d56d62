/*
 * Runs the telemetry command of the tool as a separate process and checks its CSV output, error
 * text and exit codes. The input files come from the telemetry writer, and two tests patch the
 * bytes afterwards. By default the command prints converted values; with --raw it prints them as
 * stored.
 */
#include "TelemetryTestFiles.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace telemetrytest;

namespace {

struct ToolRun
{
    int code;
    QStringList lines;
    QString err;
};

ToolRun runTool(const QStringList &args)
{
    QString out, err;
    const int code = testsupport::runProgram(
        testsupport::toolPath(), QStringList { QStringLiteral("telemetry") } + args, &out, &err);
    // Empty parts are skipped so that the final newline adds no entry and lines.size() is the
    // number of rows with the header.
    return { code, out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), err };
}

} // namespace

TEST(TelemetryTool, PrintsSamplesAsCsv)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("event_20240517_083008_F.mp4"));
    TelemetrySample north;
    north.X = 256;
    north.Y = -128;
    north.Z = 0;
    north.T = 83008;
    north.satellites = 11;
    north.hdop = 0.94;
    north.speed = 48.3;
    north.latitude = 3735.1234;
    north.longitude = 12700.5;
    TelemetrySample south = north;
    south.NS = 'S';
    south.EW = 'W';
    south.unit = 1;
    south.speed = 30;
    // Only the letters decide the sign: a stored sign is dropped, and a byte other than N or E
    // (here an empty one) means south or west.
    TelemetrySample lettersOnly = north;
    lettersOnly.latitude = -3735.1234;
    lettersOnly.EW = '\0';
    ASSERT_TRUE(writeTelemetryFile(path, { north, south, lettersOnly }));

    const ToolRun display = runTool({ path });
    EXPECT_EQ(display.code, 0);
    // Acceleration is the raw value over 256 with four decimals, positions are signed degrees, and
    // HDOP is rounded to one decimal (0.94 to 0.9).
    EXPECT_EQ(display.lines,
        (QStringList {
            QStringLiteral("index,x,y,z,latitude,longitude,hdop,speed,unit,satellites"),
            QStringLiteral("0,1.0000,-0.5000,0.0000,37.585390,127.008333,0.9,48.3,km/h,11"),
            QStringLiteral("1,1.0000,-0.5000,0.0000,-37.585390,-127.008333,0.9,30.0,mi/h,11"),
            QStringLiteral("2,1.0000,-0.5000,0.0000,37.585390,-127.008333,0.9,48.3,km/h,11"),
        }));

    const ToolRun raw = runTool({ QStringLiteral("--raw"), path });
    EXPECT_EQ(raw.code, 0);
    // The raw form keeps numbers and letters apart, so the negative latitude of row 2 shows here,
    // and its empty EW byte gives an empty field between two commas.
    EXPECT_EQ(raw.lines,
        (QStringList {
            QStringLiteral("index,X,Y,Z,T,Latitude,NS,Longitude,EW,HDOP,SpeedOverGround,"
                           "SatelliteUsedCount,unit"),
            QStringLiteral("0,256,-128,0,83008,3735.123400,N,12700.500000,E,0.940000,48.300000,11,0"),
            QStringLiteral("1,256,-128,0,83008,3735.123400,S,12700.500000,W,0.940000,30.000000,11,1"),
            QStringLiteral("2,256,-128,0,83008,-3735.123400,N,12700.500000,,0.940000,48.300000,11,0"),
        }));
}

TEST(TelemetryTool, ExitCodes)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.mp4"));
    ASSERT_TRUE(writeTelemetryFile(empty, {}));
    // An empty table is a successful read, so the header is printed alone and the code is 0.
    const ToolRun noRows = runTool({ empty });
    EXPECT_EQ(noRows.code, 0);
    EXPECT_EQ(noRows.lines.size(), 1);

    const QString noTrack = dir.filePath(QStringLiteral("mdat_first.mp4"));
    QByteArray bytes = telemetryFile({}).bytes;
    bytes.replace(bytes.indexOf("moov"), 4, "mdat");
    ASSERT_TRUE(writeFile(noTrack, bytes));
    // A file that opens but holds no track gives 1 and leaves stdout empty; a missing file, or no
    // argument at all, gives 2.
    const ToolRun failed = runTool({ noTrack });
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(failed.err.trimmed(), QStringLiteral("no telemetry track: ") + noTrack);
    EXPECT_TRUE(failed.lines.isEmpty());

    EXPECT_EQ(runTool({ dir.filePath(QStringLiteral("missing.mp4")) }).code, 2);
    EXPECT_EQ(runTool({}).code, 2);
}

TEST(TelemetryTool, ShowsOneSatelliteCountInBothForms)
{
    // The camera writes "-99" when it has no count; both outputs give that same number.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alwa_20240517_083008_F.mp4"));
    TelemetrySample sample;
    sample.satellites = 777;
    QByteArray bytes = telemetryFile({ sample }).bytes;
    ASSERT_EQ(bytes.count("777"), 1);
    // 777 only marks the place: it occurs once, and "-99" has the same length, so no offset in the
    // file moves.
    bytes.replace("777", "-99");
    ASSERT_TRUE(writeFile(path, bytes));
    const ToolRun display = runTool({ path });
    const ToolRun raw = runTool({ QStringLiteral("--raw"), path });
    ASSERT_EQ(display.lines.size(), 2) << qPrintable(display.err);
    ASSERT_EQ(raw.lines.size(), 2) << qPrintable(raw.err);
    EXPECT_EQ(display.lines.at(1).split(QLatin1Char(',')).last(), QStringLiteral("-99"));
    // Column 11, counted from 0, is SatelliteUsedCount in the raw form; the display form has it
    // last.
    EXPECT_EQ(raw.lines.at(1).split(QLatin1Char(',')).at(11), QStringLiteral("-99"));
}
