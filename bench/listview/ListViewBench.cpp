// Reloading the recording list of a full card (15000 recordings) and painting the table once.
#include "BenchSupport.h"
#include "TRVMediaList.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One card folder with kMaxListing recordings, scanned once.
TRVMediaList &fullLibrary()
{
    // Statics are destroyed in reverse order, so with the folder declared first the list goes
    // before the folder is removed.
    static QTemporaryDir dir;
    static TRVMediaList list;
    static bool scanned = false;
    if (!scanned) {
        scanned = true;
        const QDir card(dir.path());
        const char *prefixes[] = { "alwa", "motion", "event" };
        for (int i = 0; i < TRVMediaList::kMaxListing; ++i) {
            // Gives each index its own day and second: 8001 becomes alwa_20230102_000001_R.mp4.
            const int day = 1 + i / 8000, seconds = i % 8000;
            const QString name = QString::asprintf("%s_202301%02d_%02d%02d%02d_%c.mp4", prefixes[i % 3], day,
                seconds / 3600, seconds / 60 % 60, seconds % 60, i % 2 ? 'R' : 'F');
            // Opening for writing is enough to create an empty file, and the temporary QFile
            // closes it at once.
            QFile(card.filePath(name)).open(QIODevice::WriteOnly);
        }
        list.setDirectoryPath(dir.path());
        // Without the wait the benchmarks could load a list that is still being filled.
        list.waitForScans();
    }
    return list;
}

// Times the reload and the paint together. Rendering into an image makes the view paint in full on
// each pass, without waiting for a screen update.
void BM_ReloadAndPaint15000(benchmark::State &state)
{
    TRVMediaList &list = fullLibrary();
    TRVMediaListModel model;
    TRVMediaListView view;
    view.setModel(&model);
    view.resize(334, 500);
    view.show();
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        model.reload(list);
        view.render(&canvas);
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_ReloadAndPaint15000)->Unit(benchmark::kMillisecond);

void BM_PaintScrolledToEnd(benchmark::State &state)
{
    TRVMediaListModel model;
    // Loaded once outside the loop, so only painting the last rows is timed.
    model.reload(fullLibrary());
    TRVMediaListView view;
    view.setModel(&model);
    view.resize(334, 500);
    view.show();
    view.scrollToBottom();
    QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        view.render(&canvas);
}
BENCHMARK(BM_PaintScrolledToEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
