#pragma once

#include "TRVMapPage.h"

#include <QString>

#include <cstddef>
#include <vector>

class GraphView;
class QLabel;
class TRVBlackBoxData;
class TRVMapScriptSink;

// Shows the telemetry sample of the play position: G-sensor texts and graph, speed, position, HDOP,
// satellites and the map page's marker. Reads the store only between a hand-over and the start of
// the next load, so a position change during a load (which fills the store on a background thread)
// is skipped.
class TRVTelemetryDisplay
{
public:
    struct Fields
    {
        QLabel *gsensorXField = nullptr;
        QLabel *gsensorYField = nullptr;
        QLabel *gsensorZField = nullptr;
        QLabel *speedField = nullptr;
        QLabel *longitudeField = nullptr;
        QLabel *latitudeField = nullptr;
        QLabel *hdopField = nullptr;
        QLabel *sateliteField = nullptr;
    };

    // Nothing is owned; any of them may be null.
    TRVTelemetryDisplay(const Fields &fields, GraphView *graphView, TRVMapScriptSink *mapPage);

    // Before the store is cleared and filled for the next recording.
    void beginLoad();
    // After the read, on the main thread: the store may be read from now on. Gives the graph the
    // G-sensor list, sends the recording's track to the map page and resets the fields.
    void handOver(const TRVBlackBoxData *store);
    bool isShowingStore() const { return m_store != nullptr; }

    // The fields as after a load: "X=+0.00", "Y=+0.00", "Z=+0.00", the GPS fields empty.
    void resetFields();

    // Both, in this order, on every change of the play position.
    void updateByPlayPosition(double position);
    void updateGsensorFieldsAt(double position);
    void updateGpsFieldsAt(double position);

    // The sample for a position: position x count truncated, the last one when that is not below
    // the count (a negative product included).
    static std::size_t sampleIndex(double position, std::size_t count);
    // "X=+0.25", "X=-1.50", "X=0.00".
    static QString gsensorText(const char *axis, double value);
    static QString speedText(double speedOverGround, bool milesPerHour);
    // The recording's positions in decimal degrees, fixes at 0/0 (none yet) left out.
    static std::vector<TRVMapPage::TrackPoint> trackOf(const TRVBlackBoxData &store);

private:
    void sendScript(const QString &script);

    Fields m_fields;
    GraphView *m_graphView = nullptr;
    TRVMapScriptSink *m_mapPage = nullptr;
    const TRVBlackBoxData *m_store = nullptr;
};
