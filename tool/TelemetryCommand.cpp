#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "ToolCommands.h"
#include "ToolLineBuffer.h"

#include "NativePath.h"

#include <QFile>

#include <cmath>

namespace {

// A hemisphere byte as a CSV field: empty for a zero byte, quoted when it would break the row. The
// byte is a Latin-1 character, written as UTF-8.
void appendLetterField(ToolLineBuffer &out, char letter)
{
    if (letter == 0)
        return;
    const auto byte = static_cast<unsigned char>(letter);
    const bool quoted = letter == ',' || letter == '"' || letter == '\n' || letter == '\r';
    if (quoted)
        out.append('"');
    if (byte < 0x80) {
        out.append(letter);
        if (letter == '"')
            out.append('"');
    } else {
        out.append(char(0xc0 | (byte >> 6)));
        out.append(char(0x80 | (byte & 0x3f)));
    }
    if (quoted)
        out.append('"');
}

// The camera writes the count as a signed number text ("-99" when it has none); both outputs show
// that number, not the unsigned word it is kept in.
std::int64_t satellites(const TRVAviGpsData::Record &gps)
{
    return qint32(gps.SatelliteUsedCount);
}

void appendDisplayRow(
    ToolLineBuffer &out, std::size_t index, const TRVGSensor &g, const TRVAviGpsData::Record &gps)
{
    // The sign comes from the sample's own hemisphere letters only, as the telemetry display does it:
    // any letter other than N or E (an empty byte too) is south or west.
    const double latitude = nmeaToDegrees(gps.NS == 'N' ? std::fabs(gps.Latitude) : -std::fabs(gps.Latitude));
    const double longitude
        = nmeaToDegrees(gps.EW == 'E' ? std::fabs(gps.Longitude) : -std::fabs(gps.Longitude));
    out.appendUnsigned(index);
    out.append(',');
    out.appendFixed(g.x(), 4);
    out.append(',');
    out.appendFixed(g.y(), 4);
    out.append(',');
    out.appendFixed(g.z(), 4);
    out.append(',');
    out.appendFixed(latitude, 6);
    out.append(',');
    out.appendFixed(longitude, 6);
    out.append(',');
    out.appendFixed(gps.HDOP, 1);
    out.append(',');
    out.appendFixed(gps.SpeedOverGround, 1);
    out.appendLatin1(gps.unit == 1 ? ",mi/h," : ",km/h,");
    out.appendSigned(satellites(gps));
    out.endLine();
}

void appendRawRow(ToolLineBuffer &out, std::size_t index, const TRVAviGSensorData::Record &g,
    const TRVAviGpsData::Record &gps)
{
    out.appendUnsigned(index);
    for (const std::int32_t value : { g.X, g.Y, g.Z, g.T }) {
        out.append(',');
        out.appendSigned(value);
    }
    out.append(',');
    out.appendFixed(gps.Latitude, 6);
    out.append(',');
    appendLetterField(out, gps.NS);
    out.append(',');
    out.appendFixed(gps.Longitude, 6);
    out.append(',');
    appendLetterField(out, gps.EW);
    out.append(',');
    out.appendFixed(gps.HDOP, 6);
    out.append(',');
    out.appendFixed(gps.SpeedOverGround, 6);
    out.append(',');
    out.appendSigned(satellites(gps));
    out.append(',');
    out.appendUnsigned(gps.unit);
    out.endLine();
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
    ToolLineBuffer out;
    if (raw) {
        out.appendLatin1(
            "index,X,Y,Z,T,Latitude,NS,Longitude,EW,HDOP,SpeedOverGround,SatelliteUsedCount,unit");
        out.endLine();
        for (std::size_t i = 0; i < data.count() && !out.failed(); ++i)
            appendRawRow(out, i, data.gSensorData()[i].record(), data.gpsData()[i].record());
    } else {
        out.appendLatin1("index,x,y,z,latitude,longitude,hdop,speed,unit,satellites");
        out.endLine();
        for (std::size_t i = 0; i < data.count() && !out.failed(); ++i)
            appendDisplayRow(out, i, data.gSensors()[i], data.gpsData()[i].record());
    }
    return 0;
}
