/*
 * Turns a play position into the texts for one G-sensor sample and one GPS fix. The same position
 * is scaled to each list's own length, so the two indexes differ when the lists do. An empty list
 * leaves its flag false and its fields at their defaults.
 */
#include "TelemetryReadout.h"

#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"

#include <cmath>
#include <limits>

namespace {

double signedPosition(double value, bool positive)
{
    // The stored sign is dropped and the letter alone decides: -3723.5 with 'N' becomes 3723.5,
    // and a letter other than 'E' or 'N' gives a negative value.
    const double magnitude = std::fabs(value);
    return positive ? magnitude : -magnitude;
}

} // namespace

std::size_t telemetrySampleIndex(double position, std::size_t count)
{
    if (count == 0)
        return 0;
    // With 10 samples, 0.57 gives 5 and 1.0 gives 10, which becomes 9 below; -0.05 truncates to
    // -0.0, which passes the test as index 0.
    const double product = std::trunc(position * double(count));
    // Negative, not a number or past the end: the last sample.
    if (!(product >= 0.0) || product >= double(count))
        return count - 1;
    return std::size_t(product);
}

QString gsensorReadoutText(const char *axis, double value)
{
    if (value == 0.0)
        value = 0.0; // no sign for a negative zero
    // The sign follows the unrounded value, so 0.001 reads +0.00 and -0.001 reads -0.00.
    return QString::asprintf("%s=%s%.2lf", axis, value > 0.0 ? "+" : "", value);
}

QString speedReadoutText(double speedOverGround, bool milesPerHour)
{
    // Truncated toward zero; a value the record cannot mean (not a number, out of range) shows 0.
    const double truncated = std::trunc(speedOverGround);
    int speed = 0;
    // Tested before the cast, since converting an out-of-range double to int is undefined.
    if (std::isfinite(truncated) && std::fabs(truncated) <= double(std::numeric_limits<int>::max()))
        speed = int(truncated);
    return QString::asprintf(milesPerHour ? "%d Mi/h" : "%d Km/h", speed);
}

void fixDegrees(
    double storedLongitude, char ew, double storedLatitude, char ns, double *longitude, double *latitude)
{
    convertNmeaToDegrees(longitude, latitude, signedPosition(storedLongitude, ew == 'E'),
        signedPosition(storedLatitude, ns == 'N'));
}

TelemetryReadout telemetryReadout(const TRVBlackBoxData &store, double position)
{
    TelemetryReadout readout;
    const std::vector<TRVGSensor> &samples = store.gSensors();
    if (!samples.empty()) {
        readout.hasGSensor = true;
        readout.gsensorIndex = telemetrySampleIndex(position, samples.size());
        const TRVGSensor &sample = samples[readout.gsensorIndex];
        readout.x = gsensorReadoutText("X", sample.x());
        readout.y = gsensorReadoutText("Y", sample.y());
        readout.z = gsensorReadoutText("Z", sample.z());
    }
    const std::vector<TRVAviGpsData> &fixes = store.gpsData();
    if (!fixes.empty()) {
        readout.hasGps = true;
        readout.gpsIndex = telemetrySampleIndex(position, fixes.size());
        const TRVAviGpsData::Record &fix = fixes[readout.gpsIndex].record();
        fixDegrees(
            fix.Longitude, fix.EW, fix.Latitude, fix.NS, &readout.longitudeDegrees, &readout.latitudeDegrees);
        readout.longitude = QString::asprintf("%.4f", readout.longitudeDegrees);
        readout.latitude = QString::asprintf("%.4f", readout.latitudeDegrees);
        // The unit only picks the label; the number is not converted.
        readout.speed = speedReadoutText(fix.SpeedOverGround, fix.unit == 1);
        readout.hdop = QString::asprintf("%.1f", fix.HDOP);
        readout.satellites = QString::asprintf("%d", int(fix.SatelliteUsedCount));
    }
    return readout;
}
