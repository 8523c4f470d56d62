// Drawing a two-hour drive (120 one-minute recordings, one fix a second) on the real map page: the
// script text made from the read tracks, run in the page until it has drawn the lines and
// answered. Run offscreen: QT_QPA_PLATFORM=offscreen ./drivemap_bench
#include "TRVMapPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kRecordings = 120;
constexpr int kFixesPerRecording = 60;

std::vector<TRVMapPage::DrivePart> twoHourDrive()
{
    std::vector<TRVMapPage::DrivePart> parts;
    for (int r = 0; r < kRecordings; ++r) {
        TRVMapPage::DrivePart part;
        part.row = r;
        for (int i = 0; i < kFixesPerRecording; ++i) {
            const double t = (r * kFixesPerRecording + i) / 7200.0;
            part.points.push_back({ 37.50 + 0.1 * t + 0.002 * std::sin(t * 300),
                126.90 + 0.2 * t + 0.002 * std::cos(t * 200), 40 + 40 * std::sin(t * 50) });
        }
        parts.push_back(part);
    }
    return parts;
}

QWebEngineView *g_view = nullptr;

void runAndWait(const QString &script)
{
    QEventLoop loop;
    g_view->page()->runJavaScript(script, [&loop](const QVariant &) { loop.quit(); });
    loop.exec();
}

void BM_DrawTwoHourDrive(benchmark::State &state)
{
    const std::vector<TRVMapPage::DrivePart> drive = twoHourDrive();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The page answers once the script has run and the lines are on the map.
        runAndWait(TRVMapPage::driveScript(drive) + QStringLiteral(";trvState()"));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["points"] = double(kRecordings * kFixesPerRecording);
}
BENCHMARK(BM_DrawTwoHourDrive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_DriveScriptText(benchmark::State &state)
{
    const std::vector<TRVMapPage::DrivePart> drive = twoHourDrive();
    for (auto _ : state)
        benchmark::DoNotOptimize(TRVMapPage::driveScript(drive));
}
BENCHMARK(BM_DriveScriptText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(600, 500);
    view.show();
    TRVMapPage page(&view);
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&page, &TRVMapPage::pageLoaded, &loop, [&](bool loaded) {
        ok = loaded;
        loop.quit();
    });
    page.loadPage(QStringLiteral("map2_eng"));
    loop.exec();
    if (!ok)
        return 1;
    g_view = &view;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
