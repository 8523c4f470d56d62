// Switching to a settings tab: the shown tab stores its controls and goes, the new one is made
// from its layout, shows the record and is painted once in the window's tab area.
#include "BenchSupport.h"
#include "SettingRecord.h"
#include "TRVSettingForAdasViewController.h"
#include "TRVSettingForAudioViewController.h"
#include "TRVSettingForAuxViewController.h"
#include "TRVSettingForGpsViewController.h"
#include "TRVTexts.h"

#include <QImage>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using TabMaker = std::function<QWidget *(_FILEDATA *record)>;

// Goes down to the concrete Tab and from there up to its delegate base, which a plain QWidget
// pointer does not give. The cast is unchecked, so the widget must really be a Tab: switchTo's
// template argument and its maker have to name the same class.
template <typename Tab> TRVSettingControllerDelegate *protocolOf(QWidget *tab)
{
    return static_cast<Tab *>(tab);
}

template <typename Tab> void switchTo(benchmark::State &state, const TabMaker &make)
{
    _FILEDATA record;
    fillDefaultSettings(record);
    QWidget area;
    auto *layout = new QVBoxLayout(&area);
    area.resize(640, 680);
    area.show();
    QImage canvas(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Declared after area and record, so it is destroyed first. The layout makes area the tab's
    // parent, and area would otherwise delete a widget that this pointer still owns.
    std::unique_ptr<QWidget> current;
    for (auto _ : state) {
        if (current)
            protocolOf<Tab>(current.get())->populate();
        // The new tab is built before reset deletes the old one, so both exist for a moment. The
        // first iteration has no old tab to store or delete.
        current.reset(make(&record));
        TRVSettingControllerDelegate *tab = protocolOf<Tab>(current.get());
        layout->addWidget(current.get());
        tab->setFileData(&record);
        tab->setMainController(nullptr);
        current->show();
        // No event loop runs between the steps, so the layout is applied by hand; render then
        // paints the tab at its final size, synchronously, into the canvas.
        layout->activate();
        area.render(&canvas);
    }
}

void BM_SwitchToGpsTab(benchmark::State &state)
{
    switchTo<TRVSettingForGpsViewController>(
        state, [](_FILEDATA *) { return new TRVSettingForGpsViewController; });
}
BENCHMARK(BM_SwitchToGpsTab)->Unit(benchmark::kMillisecond);

void BM_SwitchToAuxTab(benchmark::State &state)
{
    switchTo<TRVSettingForAuxViewController>(
        state, [](_FILEDATA *) { return new TRVSettingForAuxViewController; });
}
BENCHMARK(BM_SwitchToAuxTab)->Unit(benchmark::kMillisecond);

void BM_SwitchToAdasTab(benchmark::State &state)
{
    // This tab takes the record in its constructor already; switchTo still passes it again through
    // setFileData.
    switchTo<TRVSettingForAdasViewController>(
        state, [](_FILEDATA *record) { return new TRVSettingForAdasViewController(record); });
}
BENCHMARK(BM_SwitchToAdasTab)->Unit(benchmark::kMillisecond);

void BM_SwitchToAudioTab(benchmark::State &state)
{
    switchTo<TRVSettingForAudioViewController>(
        state, [](_FILEDATA *) { return new TRVSettingForAudioViewController; });
}
BENCHMARK(BM_SwitchToAudioTab)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, which reads it; a platform chosen by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installTexts(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
