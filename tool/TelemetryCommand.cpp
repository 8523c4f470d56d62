#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "ToolCommands.h"

#include "NativePath.h"

#include <QFile>

#include <cmath>

namespace {

QString fixed(double value, int decimals)
{
    return QString::asprintf("%.*f", decimals, value);
}

// A hemisphere byte as a CSV field: empty for a zero byte, quoted when it would break the row.
QString letterField(char letter)
{
    if (letter == 0)
        return QString();
    const QString text = QString(QLatin1Char(letter));
    if (letter == ',' || letter == '"' || letter == '\n' || letter == '\r')
        return QStringLiteral("\"") + (letter == '"' ? QStringLiteral("\"\"") : text) + QStringLiteral("\"");
    return text;
}

// The camera writes the count as a signed number text ("-99" when it has none); both outputs show
// that number, not the unsigned word it is kept in.
QString satellitesText(const TRVAviGpsData::Record &gps)
{
    return QString::number(qint32(gps.SatelliteUsedCount));
}

QString displayRow(std::size_t index, const TRVGSensor &g, const TRVAviGpsData::Record &gps)
{
    // The sign comes from the sample's own hemisphere letters only, as the telemetry display does it:
    // any letter other than N or E (an empty byte too) is south or west.
    const double latitude = nmeaToDegrees(gps.NS == 'N' ? std::fabs(gps.Latitude) : -std::fabs(gps.Latitude));
    const double longitude = nmeaToDegrees(gps.EW == 'E' ? std::fabs(gps.Longitude) : -std::fabs(gps.Longitude));
    return QStringList { QString::number(qulonglong(index)), fixed(g.x(), 4), fixed(g.y(), 4), fixed(g.z(), 4),
                         fixed(latitude, 6), fixed(longitude, 6), fixed(gps.HDOP, 1),
                         fixed(gps.SpeedOverGround, 1),
                         gps.unit == 1 ? QStringLiteral("mi/h") : QStringLiteral("km/h"),
                         satellitesText(gps) }
        .join(QLatin1Char(','));
}

QString rawRow(std::size_t index, const TRVAviGSensorData::Record &g, const TRVAviGpsData::Record &gps)
{
    return QStringList { QString::number(qulonglong(index)), QString::number(g.X), QString::number(g.Y),
                         QString::number(g.Z), QString::number(g.T), fixed(gps.Latitude, 6), letterField(gps.NS),
                         fixed(gps.Longitude, 6), letterField(gps.EW), fixed(gps.HDOP, 6),
                         fixed(gps.SpeedOverGround, 6), satellitesText(gps),
                         QString::number(gps.unit) }
        .join(QLatin1Char(','));
}

} // namespace

int runTelemetryCommand(const QStringList &args)
{
    const ToolArgs split = splitToolArgs(args);
    const QStringList &rest = split.operands;
    const bool raw = split.has("--raw");
    if (rest.size() != 1 || !split.unknownOption({ "--raw" }).isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool telemetry [--raw] FILE"));
        return 2;
    }
    const QString path = rest.first();
    TRVBlackBoxData data;
    switch (data.readStreamInformation(nativePath(path).constData())) {
    case TRVBlackBoxData::ReadResult::CannotOpen:
        toolErr(QStringLiteral("cannot open: ") + path);
        return 2;
    case TRVBlackBoxData::ReadResult::NoTrack:
        toolErr(QStringLiteral("no telemetry track: ") + path);
        return 1;
    case TRVBlackBoxData::ReadResult::Read:
        break;
    }
    if (raw) {
        toolOut(QStringLiteral("index,X,Y,Z,T,Latitude,NS,Longitude,EW,HDOP,SpeedOverGround,SatelliteUsedCount,unit"));
        for (std::size_t i = 0; i < data.count(); ++i)
            toolOut(rawRow(i, data.gSensorData()[i].record(), data.gpsData()[i].record()));
    } else {
        toolOut(QStringLiteral("index,x,y,z,latitude,longitude,hdop,speed,unit,satellites"));
        for (std::size_t i = 0; i < data.count(); ++i)
            toolOut(displayRow(i, data.gSensors()[i], data.gpsData()[i].record()));
    }
    return 0;
}
