// Double click to first shown frame through TRVAppDelegate, against a bare libVLC program in
// the same run.
//   taskset -c 0,1 bench_playback_controller [--clip=FILE.mp4] [google-benchmark options]
// Without --clip two 10 s 1080p30 H.264 + AAC recordings are made with ffmpeg in a temporary
// folder; with it the file is copied twice under recording names.
//
// Same conditions: the window's double click switches from one playing recording to the other,
// so BM_BareSwitch does the same with libVLC alone (the plainest program: one player, stop, new
// item, play; pictures through video callbacks into one buffer, nothing painted, the same
// instance options). BM_BareFromStopped starts with nothing playing, the lower bound of any
// switch. Both alternate the same two files, after one warm-up run, like the window. The bare
// program converts whole pictures, the window's player converts them to its view's size.
#include "BareVlcPlayer.h"
#include "BenchSupport.h"
#include "ClipMaker.h"
#include "CustomWindow.h"
#include "TRVAppDelegate.h"
#include "TRVMediaListModel.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "TRVVideoView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QString g_folder;
std::vector<std::string> g_clips; // the two recordings
double g_bareSwitchMs = 0, g_bareFromStoppedMs = 0, g_windowMs = 0;

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_BareSwitch(benchmark::State &state)
{
    BareVlcPlayer bare(ourVlcArgs());
    bare.switchFirstFrameSeconds(g_clips[0], g_clips[1]); // warm the plugin and file caches
    double total = 0;
    int row = 0;
    for (auto _ : state) {
        const double s = bare.switchFirstFrameSeconds(g_clips[size_t(1 - row)], g_clips[size_t(row)]);
        row = 1 - row;
        state.SetIterationTime(s);
        total += s;
    }
    g_bareSwitchMs = 1e3 * total / double(state.iterations());
}
BENCHMARK(BM_BareSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BareFromStopped(benchmark::State &state)
{
    BareVlcPlayer bare(ourVlcArgs());
    bare.firstFrameSeconds(g_clips[0]);
    double total = 0;
    int row = 0;
    for (auto _ : state) {
        const double s = bare.firstFrameSeconds(g_clips[size_t(row)]);
        row = 1 - row;
        state.SetIterationTime(s);
        total += s;
    }
    g_bareFromStoppedMs = 1e3 * total / double(state.iterations());
}
BENCHMARK(BM_BareFromStopped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DoubleClickToFirstFrame(benchmark::State &state)
{
    TRVAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    delegate.openMediaDirectory(g_folder);
    if (!waitFor(&delegate, &TRVAppDelegate::mediaListReloaded, 10000)) {
        state.SkipWithError("the folder was not listed");
        return;
    }
    TRVPlaybackController *playback = delegate.playback();
    TRVVideoView *view = delegate.window()->findChild<TRVVideoView *>(QStringLiteral("video1View"));
    QElapsedTimer timer;
    double toHandOver = 0;
    QObject::connect(playback, &TRVPlaybackController::loadHandedOver,
        [&] { toHandOver += double(timer.nsecsElapsed()) / 1e6; });
    int row = 0;
    auto once = [&] {
        timer.start();
        delegate.changeAndPlay(delegate.mediaListModel()->index(row, TRVMediaListModel::FileColumn));
        const bool shown = waitFor(view, &TRVVideoView::firstFramePainted, 10000);
        const double s = double(timer.nsecsElapsed()) / 1e9;
        waitUntil([&] { return !playback->waitingForPlayStart(); }, 10000);
        row = 1 - row; // another row each time, so that each double click loads
        return shown ? s : 10.0;
    };
    once(); // warm the plugin and file caches
    toHandOver = 0;
    double total = 0;
    for (auto _ : state) {
        const double s = once();
        state.SetIterationTime(s);
        total += s;
    }
    g_windowMs = 1e3 * total / double(state.iterations());
    state.counters["to_handover_ms"] = toHandOver / double(state.iterations());
    state.counters["bare_switch_ms"] = g_bareSwitchMs;
    state.counters["vs_bare_switch"] = g_bareSwitchMs > 0 ? g_windowMs / g_bareSwitchMs : 0;
    state.counters["bare_stopped_ms"] = g_bareFromStoppedMs;
    state.counters["vs_bare_stopped"] = g_bareFromStoppedMs > 0 ? g_windowMs / g_bareFromStoppedMs : 0;
    delegate.stopPlay();
}
BENCHMARK(BM_DoubleClickToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TORVA_VLC_ARGS"))
        qputenv("TORVA_VLC_ARGS", "--aout=dummy");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("TorvaBench"));
    QApplication app(argc, argv);
    installTexts(QStringLiteral("en"));

    QString clip;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clip=", 7) == 0)
            clip = QString::fromLocal8Bit(argv[i] + 7);
        else
            args.push_back(argv[i]);
    }
    QTemporaryDir folder;
    g_folder = folder.path();
    const QStringList names { QStringLiteral("alwa_20240101_120000_F.mp4"),
        QStringLiteral("alwa_20240101_120100_F.mp4") };
    for (const QString &name : names) {
        const QString path = QDir(g_folder).filePath(name);
        g_clips.push_back(QFile::encodeName(path).toStdString());
        if (!clip.isEmpty()) {
            if (!QFile::copy(clip, path))
                return 1;
            continue;
        }
        ClipOptions options;
        options.durationSeconds = 10;
        options.width = 1920;
        options.height = 1080;
        options.fps = 30;
        options.withAudio = true;
        QString error;
        if (!makeClip(path, options, &error)) {
            fprintf(stderr, "cannot make the clip: %s\n", qPrintable(error));
            return 1;
        }
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_windowMs > 0 && g_bareSwitchMs > 0 && g_bareFromStoppedMs > 0)
        std::printf(
            "first frame: window %.1f ms; bare switch %.1f ms (%.2fx); bare from stopped %.1f ms (%.2fx)\n",
            g_windowMs, g_bareSwitchMs, g_windowMs / g_bareSwitchMs, g_bareFromStoppedMs,
            g_windowMs / g_bareFromStoppedMs);
    return 0;
}
