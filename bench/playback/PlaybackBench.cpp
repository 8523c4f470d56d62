// Playback cost of TRVVlcPlayer + TRVVideoView against a bare libVLC program.
//   bench_playback [--clip=FILE.mp4] [google-benchmark options]
// Without --clip a 10 s 1080p30 H.264 + AAC clip is made with ffmpeg in a temporary folder.
#include "BareVlcPlayer.h"
#include "BenchSupport.h"
#include "TRVVideoFrameBuffer.h"
#include "TRVVideoView.h"
#include "TRVVlcPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Times two things for a bare libVLC program and for the player with its view: the wait for the
// first picture, and the cost of playing the clip to its end. main settles g_clip before it starts
// the benchmarks, which all read it. Each benchmark reads its own clock and passes the seconds to
// SetIterationTime, so the registrations need UseManualTime. The bare first-frame benchmark is
// registered ahead of the wrapper one, which divides its own average by the one left in
// g_bareFirstFrame.
QString g_clip;
// Averages in seconds. They stay 0 when --benchmark_filter leaves their benchmark out, so the code
// that forms a ratio tests them first.
double g_bareFirstFrame = 0, g_wrapperFirstFrame = 0;

// Blocks until ffmpeg ends. QProcess::execute gives a negative number when the program cannot
// start or crashes, so comparing with 0 catches that as well as an error exit.
bool makeClip(const QString &path)
{
    // Neither lavfi source ends by itself; -t 10 is what stops the encoding.
    const QStringList args { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=1920x1080:rate=30"), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440"), QStringLiteral("-t"),
        QStringLiteral("10"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
        QStringLiteral("veryfast"), QStringLiteral("-b:v"), QStringLiteral("12M"), QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), path };
    return QProcess::execute(QStringLiteral("ffmpeg"), args) == 0;
}

struct Wrapper
{
    // Declared before the view so that it is destroyed after it: the view holds a pointer to this
    // player.
    TRVVlcPlayer player { QStringList { QStringLiteral("--aout=dummy") } };
    TRVVideoView view;
    std::function<void()> onFirstFrame; // runs before the view paints
    Wrapper()
    {
        // Connected before setPlayer because Qt calls directly connected slots in the order they
        // were connected.
        QObject::connect(&player, &TRVMediaPlayer::firstFrameShown, [this] {
            if (onFirstFrame)
                onFirstFrame();
        });
        view.resize(960, 540); // the video area of a window a little above its smallest size
        view.setPlayer(&player);
        view.show();
    }
};

void BM_FirstFrameBare(benchmark::State &state)
{
    // One instance serves the warm-up and all iterations, so creating it is not part of any
    // measured time.
    BareVlcPlayer bare(ourVlcArgs());
    bare.firstFrameSeconds(g_clip.toStdString()); // warm the plugin and file caches
    double total = 0;
    for (auto _ : state) {
        const double s = bare.firstFrameSeconds(g_clip.toStdString());
        state.SetIterationTime(s);
        total += s;
    }
    g_bareFirstFrame = total / double(state.iterations());
}

void BM_FirstFrameWrapperAndView(benchmark::State &state)
{
    Wrapper w;
    QElapsedTimer timer;
    double toBuffer = 0; // until the player announces the first picture, before painting
    // Adds up seconds over the iterations; the counter below turns the sum into a mean in ms, so
    // 0.5 s over 10 iterations becomes 50.
    w.onFirstFrame = [&] { toBuffer += double(timer.nsecsElapsed()) / 1e9; };
    auto once = [&] {
        // Started before load, so opening the clip counts. The clock is read again before unload,
        // which keeps the cost of stopping out of the result.
        timer.start();
        w.player.load(g_clip);
        w.player.play();
        const bool shown = waitFor(&w.view, &TRVVideoView::firstFramePainted, 10000);
        const double s = double(timer.nsecsElapsed()) / 1e9;
        w.player.unload();
        // A run without a painted picture counts as the full 10 s timeout, so it raises the
        // average instead of vanishing from it.
        return shown ? s : 10.0;
    };
    once();
    double total = 0;
    // The warm-up run has already added its share through onFirstFrame.
    toBuffer = 0;
    for (auto _ : state) {
        const double s = once();
        state.SetIterationTime(s);
        total += s;
    }
    g_wrapperFirstFrame = total / double(state.iterations());
    state.counters["to_buffer_ms"] = 1e3 * toBuffer / double(state.iterations());
    state.counters["vs_bare"] = g_bareFirstFrame > 0 ? g_wrapperFirstFrame / g_bareFirstFrame : 0;
}

void setPlaybackCounters(benchmark::State &state, double wall, double cpu, double displayed, double decoded,
    double statsDisplayed, double lost)
{
    // CPU seconds per wall second: 2.5 s of CPU over 10 s gives 25. Several busy threads can take
    // it above 100.
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["displayed"] = displayed;
    state.counters["stats_decoded"] = decoded;
    state.counters["stats_displayed"] = statsDisplayed;
    state.counters["stats_lost"] = lost;
}

void BM_Play10sBare(benchmark::State &state)
{
    // The first argument is the playback rate. At 2 the 10 s clip lasts about 5 s, so cpu_percent
    // then relates to that shorter time.
    const float rate = float(state.range(0));
    BareVlcPlayer bare(state.range(1) ? ourVlcArgs() : defaultVlcArgs());
    for (auto _ : state) {
        const BareVlcPlayer::Result r = bare.playThrough(g_clip.toStdString(), rate);
        state.SetIterationTime(r.wallSeconds);
        setPlaybackCounters(state, r.wallSeconds, r.cpuSeconds, double(r.displayed), r.statsDecoded,
            r.statsDisplayed, r.statsLost);
    }
}

void BM_Play10sWrapperAndView(benchmark::State &state)
{
    const float rate = float(state.range(0));
    Wrapper w;
    if (!state.range(1))
        w.view.hide(); // the hand-over without painting
    for (auto _ : state) {
        // The player and view outlive an iteration, so their running counts are noted here and
        // subtracted at the end.
        const qint64 presented0 = w.player.frameBuffer()->presentedFrames();
        const qint64 painted0 = w.view.paintedFrames();
        TRVVlcPlayer::PictureStats stats;
        QTimer sampler; // the counters stop being updated at the end
        // Each tick overwrites stats, so the last sample before the end is the one reported. stats
        // is declared ahead of the timer and so outlives the connection that writes to it.
        QObject::connect(&sampler, &QTimer::timeout, [&] { stats = w.player.pictureStats(); });
        // Taken before load, so the CPU spent on opening the clip and starting the decoder is
        // included, as it is in the wall time.
        const double cpu0 = processCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        w.player.load(g_clip);
        w.player.setRate(rate);
        w.player.play();
        sampler.start(200);
        waitFor(&w.player, &TRVMediaPlayer::endReached, 30000);
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpu0;
        sampler.stop();
        state.SetIterationTime(wall);
        setPlaybackCounters(state, wall, cpu, double(w.player.frameBuffer()->presentedFrames() - presented0),
            stats.decoded, stats.displayed, stats.lost);
        state.counters["painted"] = double(w.view.paintedFrames() - painted0);
        w.player.unload();
        // The player is reused, so the next iteration must not inherit this rate.
        w.player.setRate(1.0f);
    }
}

} // namespace

// A fixed count also keeps the library from calling the function again with growing counts to find
// a suitable one, which would repeat the warm-up.
BENCHMARK(BM_FirstFrameBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstFrameWrapperAndView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// Second argument: 1 = our instance options, 0 = libVLC's defaults.
BENCHMARK(BM_Play10sBare)
    ->ArgsProduct({ { 1, 2 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Second argument: 1 = the view is shown and paints, 0 = hidden.
BENCHMARK(BM_Play10sWrapperAndView)
    ->ArgsProduct({ { 1, 2 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin. A value set by
    // the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Lives until main returns, because the benchmarks play the clip from this folder and its
    // destructor removes it.
    QTemporaryDir dir;
    for (int i = 1; i < argc; ++i) {
        // 7 is the length of "--clip=", so "--clip=a.mp4" leaves "a.mp4". The argument stays in
        // argv; Initialize passes over options it does not know.
        if (std::strncmp(argv[i], "--clip=", 7) == 0)
            g_clip = QString::fromLocal8Bit(argv[i] + 7);
    }
    if (g_clip.isEmpty()) {
        g_clip = dir.filePath(QStringLiteral("alwa_20240101_120000_F.mp4"));
        if (!makeClip(g_clip)) {
            std::fprintf(stderr, "ffmpeg could not make the 1080p clip\n");
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareFirstFrame > 0 && g_wrapperFirstFrame > 0)
        std::printf("first frame: bare %.1f ms, wrapper+view %.1f ms, ratio %.2fx\n", g_bareFirstFrame * 1e3,
            g_wrapperFirstFrame * 1e3, g_wrapperFirstFrame / g_bareFirstFrame);
    return 0;
}
