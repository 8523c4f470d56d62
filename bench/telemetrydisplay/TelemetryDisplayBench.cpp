// One play-position update over an hour's recording (3600 samples): both displays and the repaint of
// the graph at the main window's size (340 x 130), and the rebuild of the curves once per load.
#include "BenchSupport.h"
#include "GraphView.h"
#include "TRVBlackBoxData.h"
#include "TRVMapScriptSink.h"
#include "TRVMemoryTelemetrySource.h"
#include "TRVTelemetryDisplay.h"
#include "TelemetryWriter.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The page runs in the web engine's own process; here the call only has to be made.
class DiscardingPage : public TRVMapScriptSink
{
public:
    void evaluateScript(const QString &script) override { benchmark::DoNotOptimize(script.size()); }
};

const TRVBlackBoxData &hourStore()
{
    static TRVBlackBoxData store;
    if (store.count() == 0) {
        QVector<TelemetrySample> samples;
        for (int i = 0; i < 3600; ++i) {
            TelemetrySample s;
            s.X = int(200 * std::sin(i * 0.01));
            s.Y = int(150 * std::cos(i * 0.013));
            s.Z = 256 + int(60 * std::sin(i * 0.07));
            s.latitude = 3735.1234 + i * 0.001;
            s.longitude = 12700.5 + i * 0.001;
            s.speed = 40 + 30 * std::sin(i * 0.002);
            s.hdop = 0.9;
            s.satellites = 8;
            samples.append(s);
        }
        const TelemetryLayout file = telemetryFile(samples);
        TRVMemoryTelemetrySource source(file.bytes.constData(), std::size_t(file.bytes.size()));
        store.readFromSource(source);
    }
    return store;
}

struct Window
{
    Window()
        : display({ &x, &y, &z, &speed, &longitude, &latitude, &hdop, &satellites }, &graph, &page)
    {
        auto *layout = new QGridLayout(&root);
        layout->addWidget(&graph, 0, 0, 1, 3);
        int cell = 0;
        for (QLabel *label : { &x, &y, &z, &speed, &longitude, &latitude, &hdop, &satellites }) {
            layout->addWidget(label, 1 + cell / 3, cell % 3);
            ++cell;
        }
        graph.setFixedSize(340, 130);
        root.show();
        display.beginLoad();
        display.handOver(&hourStore());
        QApplication::processEvents();
    }
    ~Window()
    {
        // The labels and graph live here, not in the layout's parent.
        for (QWidget *w : std::initializer_list<QWidget *> {
                 &graph, &x, &y, &z, &speed, &longitude, &latitude, &hdop, &satellites })
            w->setParent(nullptr);
    }

    QLabel x, y, z, speed, longitude, latitude, hdop, satellites;
    GraphView graph;
    DiscardingPage page;
    QWidget root;
    TRVTelemetryDisplay display;
};

void BM_PositionUpdateAndGraphRepaint(benchmark::State &state)
{
    Window window;
    double position = 0.0;
    for (auto _ : state) {
        position = std::fmod(position + 0.00137, 1.0);
        window.display.updateByPlayPosition(position);
        window.graph.repaint();
    }
}
BENCHMARK(BM_PositionUpdateAndGraphRepaint)->Unit(benchmark::kMicrosecond);

// The same with every changed label painted as well, as the window does on its next frame.
void BM_PositionUpdateAndAllPaints(benchmark::State &state)
{
    Window window;
    double position = 0.0;
    for (auto _ : state) {
        position = std::fmod(position + 0.00137, 1.0);
        window.display.updateByPlayPosition(position);
        window.root.repaint();
    }
}
BENCHMARK(BM_PositionUpdateAndAllPaints)->Unit(benchmark::kMicrosecond);

// Once per load: the shared list and the three curves of 3001 steps.
void BM_HandOverAndFirstPaint(benchmark::State &state)
{
    Window window;
    for (auto _ : state) {
        window.display.beginLoad();
        window.display.handOver(&hourStore());
        window.graph.repaint();
    }
}
BENCHMARK(BM_HandOverAndFirstPaint)->Unit(benchmark::kMicrosecond);

// Part of the hand-over: the track's script text for the page.
void BM_TrackScript(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TRVMapPage::trackScript(TRVTelemetryDisplay::trackOf(hourStore())).size());
}
BENCHMARK(BM_TrackScript)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
