/*
 * Feeds one recording's telemetry to the labels, the graph and the map page. m_store is the gate:
 * beginLoad clears it, handOver sets it, and position updates do nothing while it is null. The
 * store is borrowed and has to stay alive and unchanged until the next beginLoad or handOver.
 * Texts and marker coordinates come from telemetryReadout, and the page is driven by script
 * strings alone.
 */
#include "TRVTelemetryDisplay.h"

#include "TRVTexts.h"

#include "GraphView.h"
#include "TRVBlackBoxData.h"
#include "TRVMapScriptSink.h"
#include "TelemetryReadout.h"

#include <QLabel>

#include <memory>

namespace {

// Longer tracks are thinned for the page; an hour at one fix a second stays whole.
constexpr std::size_t kMaxTrackPoints = 20000;
constexpr double kKilometresPerMile = 1.609344;

// Position updates come often and mostly repeat the same text, so an unchanged label is left
// alone. A null label is skipped.
void setText(QLabel *label, const QString &text)
{
    if (label && label->text() != text)
        label->setText(text);
}

} // namespace

TRVTelemetryDisplay::TRVTelemetryDisplay(
    const Fields &fields, GraphView *graphView, TRVMapScriptSink *mapPage)
    : m_fields(fields)
    , m_graphView(graphView)
    , m_mapPage(mapPage)
{ }

void TRVTelemetryDisplay::beginLoad()
{
    m_store = nullptr;
    // The graph shares a copy, but the old recording's curves are stale from here on.
    if (m_graphView)
        m_graphView->setGraphData(nullptr);
}

void TRVTelemetryDisplay::handOver(const TRVBlackBoxData *store)
{
    // A null store is accepted: the graph is emptied and the page gets an empty track.
    m_store = store;
    if (m_graphView)
        m_graphView->setGraphData(
            store ? std::make_shared<const std::vector<TRVGSensor>>(store->gSensors()) : nullptr);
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
    // The graph's bar has moved by now even if there is no G-sensor sample; in that case the texts
    // stay as they were.
    const TelemetryReadout readout = telemetryReadout(*m_store, position);
    if (!readout.hasGSensor)
        return;
    setText(m_fields.gsensorXField, readout.x);
    setText(m_fields.gsensorYField, readout.y);
    setText(m_fields.gsensorZField, readout.z);
}

void TRVTelemetryDisplay::updateGpsFieldsAt(double position)
{
    if (!m_store)
        return;
    const std::vector<TRVAviGpsData> &fixes = m_store->gpsData();
    // Without fixes the labels are not touched and keep the empty texts from resetFields; only the
    // page is told.
    if (fixes.empty()) {
        sendScript(TRVMapPage::debugScript(QStringLiteral("GPS Data Count=Zero")));
        sendScript(TRVMapPage::statusScript(trText("map.no_position")));
        return;
    }
    const TelemetryReadout readout = telemetryReadout(*m_store, position);
    sendScript(TRVMapPage::markerPositionScript(readout.longitudeDegrees, readout.latitudeDegrees));
    setText(m_fields.longitudeField, readout.longitude);
    setText(m_fields.latitudeField, readout.latitude);
    setText(m_fields.speedField, readout.speed);
    setText(m_fields.hdopField, readout.hdop);
    setText(m_fields.sateliteField, readout.satellites);
}

// This and the two text functions below only forward to the readout helpers, so a change of rule
// belongs there.
std::size_t TRVTelemetryDisplay::sampleIndex(double position, std::size_t count)
{
    return telemetrySampleIndex(position, count);
}

QString TRVTelemetryDisplay::gsensorText(const char *axis, double value)
{
    return gsensorReadoutText(axis, value);
}

QString TRVTelemetryDisplay::speedText(double speedOverGround, bool milesPerHour)
{
    return speedReadoutText(speedOverGround, milesPerHour);
}

std::vector<TRVMapPage::TrackPoint> TRVTelemetryDisplay::trackOf(const TRVBlackBoxData &store)
{
    const std::vector<TRVAviGpsData> &fixes = store.gpsData();
    // Keeps the track within kMaxTrackPoints: 7200 fixes give a stride of 1, 20000 give 2 and
    // 45000 give 3, which leaves 15000 points.
    const std::size_t stride = fixes.size() / kMaxTrackPoints + 1;
    std::vector<TRVMapPage::TrackPoint> track;
    track.reserve(fixes.size() / stride + 1);
    for (std::size_t i = 0; i < fixes.size(); i += stride) {
        const TRVAviGpsData::Record &fix = fixes[i].record();
        // Both have to be exactly zero, so a fix on the equator or the prime meridian stays. A
        // skipped fix is not replaced by a neighbour.
        if (fix.Latitude == 0.0 && fix.Longitude == 0.0)
            continue;
        TRVMapPage::TrackPoint point;
        fixDegrees(fix.Longitude, fix.EW, fix.Latitude, fix.NS, &point.longitude, &point.latitude);
        // The page gets one unit: with unit 1 a speed of 60 becomes about 96.56; other speeds pass
        // unchanged.
        point.speed = fix.unit == 1 ? fix.SpeedOverGround * kKilometresPerMile : fix.SpeedOverGround;
        track.push_back(point);
    }
    return track;
}

void TRVTelemetryDisplay::sendScript(const QString &script)
{
    // Without a map page scripts are dropped, so callers need no test.
    if (m_mapPage)
        m_mapPage->evaluateScript(script);
}
