#pragma once

#include <QString>

#include <cstddef>

class TRVBlackBoxData;

// The telemetry values the viewer shows at a play position, as texts. The telemetry display and the
// share video's captions both read them here, so a caption is exactly what the viewer shows.

// The sample for a position: position x count truncated, the last one when that is not below the
// count (a negative product included).
std::size_t telemetrySampleIndex(double position, std::size_t count);
// "X=+0.25", "X=-1.50", "X=0.00".
QString gsensorReadoutText(const char *axis, double value);
// "59 Km/h", "59 Mi/h": the value as stored, truncated.
QString speedReadoutText(double speedOverGround, bool milesPerHour);
// Signed decimal degrees of a stored ddmm.mmmm value, the sign from the sample's own letter.
void fixDegrees(
    double storedLongitude, char ew, double storedLatitude, char ns, double *longitude, double *latitude);

struct TelemetryReadout
{
    bool hasGSensor = false; // false: the fields stay "X=+0.00", "Y=+0.00", "Z=+0.00"
    QString x = QStringLiteral("X=+0.00");
    QString y = QStringLiteral("Y=+0.00");
    QString z = QStringLiteral("Z=+0.00");
    std::size_t gsensorIndex = 0;

    bool hasGps = false; // false: the recording has no GPS samples
    QString speed;
    QString longitude; // "%.4f" of signed degrees
    QString latitude;
    QString hdop;
    QString satellites;
    double longitudeDegrees = 0.0;
    double latitudeDegrees = 0.0;
    std::size_t gpsIndex = 0;
};

TelemetryReadout telemetryReadout(const TRVBlackBoxData &store, double position);
