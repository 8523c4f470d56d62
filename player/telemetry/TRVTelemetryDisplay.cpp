#include "TRVTelemetryDisplay.h"

#include "TRVTexts.h"

#include "GraphView.h"
#include "NmeaPosition.h"
#include "TRVBlackBoxData.h"
#include "TRVMapScriptSink.h"

#include <QLabel>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Longer tracks are thinned for the page; an hour at one fix a second stays whole.
constexpr std::size_t kMaxTrackPoints = 20000;
constexpr double kKilometresPerMile = 1.609344;

void setText(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

double signedPosition(double value, bool positive)
{
    const double magnitude = std::fabs(value);
    return positive ? magnitude : -magnitude;
}

} // namespace

TRVTelemetryDisplay::TRVTelemetryDisplay(const Fields &fields, GraphView *graphView, TRVMapScriptSink *mapPage)
    : m_fields(fields), m_graphView(graphView), m_mapPage(mapPage)
{
}

void TRVTelemetryDisplay::beginLoad()
{
    m_store = nullptr;
    // The graph shares a copy, but the old recording's curves are stale from here on.
    if (m_graphView)
        m_graphView->setGraphData(nullptr);
}

void TRVTelemetryDisplay::handOver(const TRVBlackBoxData *store)
{
    m_store = store;
    if (m_graphView)
        m_graphView->setGraphData(store ? std::make_shared<const std::vector<TRVGSensor>>(store->gSensors())
                                        : nullptr);
    sendScript(TRVMapPage::trackScript(store ? trackOf(*store) : std::vector<TRVMapPage::TrackPoint>()));
    resetFields();
}

void TRVTelemetryDisplay::resetFields()
{
    setText(m_fields.gsensorXField, QStringLiteral("X=+0.00"));
    setText(m_fields.gsensorYField, QStringLiteral("Y=+0.00"));
    setText(m_fields.gsensorZField, QStringLiteral("Z=+0.00"));
    for (QLabel *field : { m_fields.speedField, m_fields.longitudeField, m_fields.latitudeField,
                           m_fields.hdopField, m_fields.sateliteField })
        setText(field, QString());
}

void TRVTelemetryDisplay::updateByPlayPosition(double position)
{
    updateGsensorFieldsAt(position);
    updateGpsFieldsAt(position);
}

void TRVTelemetryDisplay::updateGsensorFieldsAt(double position)
{
    if (!m_store)
        return;
    // The player's own position is single precision.
    if (m_graphView)
        m_graphView->updateTimePosition(double(float(position)));
    const std::vector<TRVGSensor> &samples = m_store->gSensors();
    if (samples.empty())
        return;
    const TRVGSensor &sample = samples[sampleIndex(position, samples.size())];
    setText(m_fields.gsensorXField, gsensorText("X", sample.x()));
    setText(m_fields.gsensorYField, gsensorText("Y", sample.y()));
    setText(m_fields.gsensorZField, gsensorText("Z", sample.z()));
}

void TRVTelemetryDisplay::updateGpsFieldsAt(double position)
{
    if (!m_store)
        return;
    const std::vector<TRVAviGpsData> &fixes = m_store->gpsData();
    if (fixes.empty()) {
        sendScript(TRVMapPage::debugScript(QStringLiteral("GPS Data Count=Zero")));
        sendScript(TRVMapPage::statusScript(trText("map.no_position")));
        return;
    }
    const std::size_t index = sampleIndex(position, fixes.size());
    if (index >= fixes.size()) {
        setText(m_fields.speedField, QStringLiteral("- Km/h"));
        setText(m_fields.hdopField, QStringLiteral("-.-"));
        setText(m_fields.sateliteField, QStringLiteral("-"));
        return;
    }
    const TRVAviGpsData::Record &fix = fixes[index].record();
    double longitude = 0.0;
    double latitude = 0.0;
    convertNmeaToDegrees(&longitude, &latitude, signedPosition(fix.Longitude, fix.EW == 'E'),
                         signedPosition(fix.Latitude, fix.NS == 'N'));
    sendScript(TRVMapPage::markerPositionScript(longitude, latitude));
    setText(m_fields.longitudeField, QString::asprintf("%.4f", longitude));
    setText(m_fields.latitudeField, QString::asprintf("%.4f", latitude));
    setText(m_fields.speedField, speedText(fix.SpeedOverGround, fix.unit == 1));
    setText(m_fields.hdopField, QString::asprintf("%.1f", fix.HDOP));
    setText(m_fields.sateliteField, QString::asprintf("%d", int(fix.SatelliteUsedCount)));
}

std::size_t TRVTelemetryDisplay::sampleIndex(double position, std::size_t count)
{
    if (count == 0)
        return 0;
    const double product = std::trunc(position * double(count));
    // Negative, not a number or past the end: the last sample.
    if (!(product >= 0.0) || product >= double(count))
        return count - 1;
    return std::size_t(product);
}

QString TRVTelemetryDisplay::gsensorText(const char *axis, double value)
{
    if (value == 0.0)
        value = 0.0; // no sign for a negative zero
    return QString::asprintf("%s=%s%.2lf", axis, value > 0.0 ? "+" : "", value);
}

QString TRVTelemetryDisplay::speedText(double speedOverGround, bool milesPerHour)
{
    // Truncated toward zero; a value the record cannot mean (not a number, out of range) shows 0.
    const double truncated = std::trunc(speedOverGround);
    int speed = 0;
    if (std::isfinite(truncated) && std::fabs(truncated) <= double(std::numeric_limits<int>::max()))
        speed = int(truncated);
    return QString::asprintf(milesPerHour ? "%d Mi/h" : "%d Km/h", speed);
}

std::vector<TRVMapPage::TrackPoint> TRVTelemetryDisplay::trackOf(const TRVBlackBoxData &store)
{
    const std::vector<TRVAviGpsData> &fixes = store.gpsData();
    const std::size_t stride = fixes.size() / kMaxTrackPoints + 1;
    std::vector<TRVMapPage::TrackPoint> track;
    track.reserve(fixes.size() / stride + 1);
    for (std::size_t i = 0; i < fixes.size(); i += stride) {
        const TRVAviGpsData::Record &fix = fixes[i].record();
        if (fix.Latitude == 0.0 && fix.Longitude == 0.0)
            continue;
        TRVMapPage::TrackPoint point;
        convertNmeaToDegrees(&point.longitude, &point.latitude, signedPosition(fix.Longitude, fix.EW == 'E'),
                             signedPosition(fix.Latitude, fix.NS == 'N'));
        point.speed = fix.unit == 1 ? fix.SpeedOverGround * kKilometresPerMile : fix.SpeedOverGround;
        track.push_back(point);
    }
    return track;
}

void TRVTelemetryDisplay::sendScript(const QString &script)
{
    if (m_mapPage)
        m_mapPage->evaluateScript(script);
}
