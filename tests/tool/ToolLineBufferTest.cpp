// The rows of torva-tool telemetry and scan are built byte by byte; they must read exactly as Qt's
// own formatting (QString::asprintf, QString::number, escapedField + toUtf8) wrote them.
#include "ToolLineBuffer.h"
#include "NativePath.h"
#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "TRVMediaList.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"
#include "ToolCommands.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string qtFixed(double value, int decimals)
{
    return QString::asprintf("%.*f", decimals, value).toStdString();
}

std::string fixed(double value, int decimals)
{
    ToolLineBuffer out(nullptr);
    out.appendFixed(value, decimals);
    return out.pending();
}

} // namespace

TEST(ToolLineBuffer, FixedReadsAsQtPrintf)
{
    const double awkward[] = { 0.0, -0.0, 0.05, -0.05, 0.25, -0.25, 2.5e-6, -2.5e-6, 5e-7, -5e-7, 1e-7, -1e-7,
        9.95, -9.95, 99.99995, -99.99995, 0.03125, -390.53125, 8388607.99609375, -8388608.0,
        4503599627370495.5, 1e22, -1e22, 9.87654321e300, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, -4.9e-324,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    for (const int decimals : { 1, 4, 6 }) {
        for (const double value : awkward)
            EXPECT_EQ(fixed(value, decimals), qtFixed(value, decimals)) << value << " with " << decimals;
    }
    // Every G reading a record can hold (five characters in 1/256 g), halves at four decimals among them,
    // and a run of values halfway at one and six decimals.
    for (std::int32_t raw = -9999; raw <= 99999; ++raw) {
        const double g = float(raw) * 0.00390625f;
        ASSERT_EQ(fixed(g, 4), qtFixed(g, 4)) << raw;
    }
    for (int i = -20000; i <= 20000; ++i) {
        ASSERT_EQ(fixed(i / 20.0, 1), qtFixed(i / 20.0, 1)) << i;
        ASSERT_EQ(fixed(i / 2000000.0, 6), qtFixed(i / 2000000.0, 6)) << i;
        ASSERT_EQ(fixed(i * 0.000137, 6), qtFixed(i * 0.000137, 6)) << i;
    }
}

TEST(ToolLineBuffer, IntegersAndTextsReadAsQt)
{
    ToolLineBuffer out(nullptr);
    out.appendSigned(std::numeric_limits<std::int64_t>::min());
    out.append(',');
    out.appendSigned(-1);
    out.append(',');
    out.appendUnsigned(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(out.pending(),
        (QString::number(std::numeric_limits<qint64>::min()) + QStringLiteral(",-1,")
            + QString::number(std::numeric_limits<quint64>::max()))
            .toStdString());

    const QString texts[] = { QString(), QStringLiteral("plain"), QStringLiteral("a\\b\tc\nd\re\\\\"),
        QStringLiteral("\\\t\n\r"), QString::fromUtf8("caf\xc3\xa9 \xed\x95\x9c \xf0\x9f\x9a\x97\t"),
        QString(QChar(0xd800)) + QStringLiteral("\tlone"), QStringLiteral("lone\n") + QChar(0xdc00) };
    ToolLineBuffer all(nullptr); // each text after the ones before it
    std::string allExpected;
    for (const QString &text : texts) {
        all.appendEscaped(text);
        allExpected += escapedField(text).toUtf8().toStdString();
        ToolLineBuffer escaped(nullptr);
        escaped.appendEscaped(text);
        EXPECT_EQ(escaped.pending(), escapedField(text).toUtf8().toStdString()) << qPrintable(text);
        ToolLineBuffer plain(nullptr);
        plain.appendUtf8(text);
        EXPECT_EQ(plain.pending(), text.toUtf8().toStdString());
    }
    EXPECT_EQ(all.pending(), allExpected);
}

// Texts are looked at several characters at a time: a character to escape or encode is found
// wherever it stands in a long text, and plain ones on either side of the 0x80 bound are kept.
TEST(ToolLineBuffer, EscapesAtEveryPlaceOfALongText)
{
    const char16_t marks[]
        = { u'\\', u'\t', u'\n', u'\r', 0x7f, 0x80, 0xe9, 0xff, 0x100, 0x2f80, 0xd55c, u'a' };
    for (const char16_t mark : marks) {
        for (int at = 0; at < 20; ++at) {
            QString text(19, u'x');
            text.insert(at, QChar(mark));
            ToolLineBuffer out(nullptr);
            out.appendEscaped(text);
            EXPECT_EQ(out.pending(), escapedField(text).toUtf8().toStdString()) << int(mark) << " at " << at;
        }
    }
}

namespace {

// The rows as the tool printed them before it wrote bytes itself.
QString field(double value, int decimals)
{
    return QString::asprintf("%.*f", decimals, value);
}

QString letter(char c)
{
    if (c == 0)
        return QString();
    const QString text = QString(QLatin1Char(c));
    if (c == ',' || c == '"' || c == '\n' || c == '\r')
        return QStringLiteral("\"") + (c == '"' ? QStringLiteral("\"\"") : text) + QStringLiteral("\"");
    return text;
}

QStringList qtRows(const TRVBlackBoxData &data, bool raw)
{
    QStringList rows;
    for (std::size_t i = 0; i < data.count(); ++i) {
        const TRVAviGpsData::Record &p = data.gpsData()[i].record();
        const QString satellites = QString::number(qint32(p.SatelliteUsedCount));
        if (raw) {
            const TRVAviGSensorData::Record &g = data.gSensorData()[i].record();
            rows << QStringList { QString::number(qulonglong(i)), QString::number(g.X), QString::number(g.Y),
                QString::number(g.Z), QString::number(g.T), field(p.Latitude, 6), letter(p.NS),
                field(p.Longitude, 6), letter(p.EW), field(p.HDOP, 6), field(p.SpeedOverGround, 6),
                satellites, QString::number(p.unit) }
                        .join(QLatin1Char(','));
            continue;
        }
        const TRVGSensor &g = data.gSensors()[i];
        const double latitude = nmeaToDegrees(p.NS == 'N' ? std::fabs(p.Latitude) : -std::fabs(p.Latitude));
        const double longitude
            = nmeaToDegrees(p.EW == 'E' ? std::fabs(p.Longitude) : -std::fabs(p.Longitude));
        rows << QStringList { QString::number(qulonglong(i)), field(g.x(), 4), field(g.y(), 4),
            field(g.z(), 4), field(latitude, 6), field(longitude, 6), field(p.HDOP, 1),
            field(p.SpeedOverGround, 1), p.unit == 1 ? QStringLiteral("mi/h") : QStringLiteral("km/h"),
            satellites }
                    .join(QLatin1Char(','));
    }
    return rows;
}

TelemetrySample sample(std::int32_t x, double latitude, char ns, double longitude, char ew, double speed,
    std::uint32_t satellites, std::uint8_t unit)
{
    TelemetrySample s;
    s.X = x;
    s.Y = -x;
    s.Z = x / 2;
    s.T = -x * 3;
    s.latitude = latitude;
    s.NS = ns;
    s.longitude = longitude;
    s.EW = ew;
    s.speed = speed;
    s.hdop = speed / 7.0;
    s.satellites = satellites;
    s.unit = unit;
    return s;
}

} // namespace

TEST(ToolLineBuffer, TelemetryRowsReadAsBefore)
{
    // Halves at four decimals (8/256, -24/256), the largest readings a field holds, hemisphere
    // letters that need quotes or are no ASCII, a missing satellite count, miles per hour.
    const QVector<TelemetrySample> samples {
        sample(8, 3733.1234, 'N', 12659.5678, 'E', 0.05, 7, 0),
        sample(-24, 0.0, 'S', 0.0, 'W', 99.95, std::uint32_t(-99), 1),
        sample(99999, 9999.99995, ',', 17959.99995, '"', 999.95, 12, 2),
        sample(-9999, 0.00005, char(0xe9), 0.000005, 0, 0.25, 0, 1),
        sample(2056, 1.5, '\r', 2.5, '\n', 1234.5, 99, 0),
    };
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("awkward.mp4"));
    ASSERT_TRUE(writeTelemetryFile(path, samples));
    TRVBlackBoxData data;
    ASSERT_EQ(
        data.readStreamInformation(QFile::encodeName(path).constData()), TRVBlackBoxData::ReadResult::Read);
    ASSERT_EQ(data.count(), std::size_t(samples.size()));

    for (const bool raw : { false, true }) {
        QStringList args { QStringLiteral("telemetry") };
        if (raw)
            args << QStringLiteral("--raw");
        QString out;
        ASSERT_EQ(testsupport::runProgram(testsupport::toolPath(), args << path, &out), 0);
        // Quoted letters hold line breaks, so the text is compared whole, after the header.
        const QString rows = out.mid(out.indexOf(QLatin1Char('\n')) + 1);
        EXPECT_EQ(rows, qtRows(data, raw).join(QLatin1Char('\n')) + QLatin1Char('\n'))
            << (raw ? "raw" : "display");
    }
}

TEST(ToolLineBuffer, ScanRowsReadAsBefore)
{
    // Folder names with escapes, other scripts and bytes that are no UTF-8; recordings of each division.
    const QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray folders[] = { "/a\tb\\c", "/caf\xc3\xa9 \xed\x95\x9c", "/bad\xff\xfe name", "/x\ny\rz" };
    const char *const names[] = { "alwa_20230101_120000_F.mp4", "event_20221231_235959_R.MP4",
        "motion_20230101_120000_F.avi", "alwa_20230101_12000x_F.mp4" };
    // QTemporaryDir cannot remove names that are not UTF-8: the test takes its folders away itself.
    struct Cleanup
    {
        const QByteArray &root;
        const QByteArray (&folders)[4];
        const char *const (&names)[4];
        ~Cleanup()
        {
            for (const QByteArray &folder : folders) {
                for (const char *name : names)
                    ::unlink((root + folder + '/' + name).constData());
                ::rmdir((root + folder).constData());
            }
        }
    } cleanup { root, folders, names };
    for (const QByteArray &folder : folders) {
        ASSERT_EQ(::mkdir((root + folder).constData(), 0755), 0);
        for (const char *name : names) {
            const int fd
                = ::open((root + folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }

    QString expected;
    for (const TRVMediaPtr &media : TRVMediaList::scanFolder(dir.path())) {
        expected += QString::number(media->mediaDivision()) + u'\t' + media->yyyymmddhhmiss() + u'\t'
            + escapedField(media->fileName()) + u'\t' + escapedField(media->path()) + u'\n';
    }
    ASSERT_EQ(expected.count(u'\n'), 16);
    QProcess tool;
    tool.start(testsupport::toolPath(), { QStringLiteral("scan"), dir.path() });
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    // Bytes of a name that are not UTF-8 are written back as they were.
    EXPECT_EQ(tool.readAllStandardOutput(), nativePath(expected));
}
