// Resident memory over many loads of TRVVlcPlayer + TRVVideoView, as a user going down the list.
//   bench_player_memory [--loads=N] [google-benchmark options]
// Two 2 s 1080p30 clips are made with ffmpeg; each load plays until its first picture is painted,
// then the other one is loaded. Counters: resident MB after 10 loads and after N, and their ratio.
#include "BenchSupport.h"
#include "TRVVideoView.h"
#include "TRVVlcPlayer.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loads two clips in turn into one player with a shown view, g_loads times, and compares the
// resident memory of the process after the tenth load with that after the last. Player and view
// live through the whole run, so anything a load leaves behind adds up and raises the ratio. main
// sets the number of loads and makes both clips before the benchmark starts, since it reads them
// from these globals.
QStringList g_clips;
int g_loads = 600;

// pattern is the name of an ffmpeg test source. The two clips get different ones but share size,
// rate and length, so each load asks for similar buffers.
bool makeClip(const QString &path, const char *pattern)
{
    const QStringList args { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QLatin1String(pattern) + QStringLiteral("=size=1920x1080:rate=30"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
        QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
        QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"),
        QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), path };
    return QProcess::execute(QStringLiteral("ffmpeg"), args) == 0;
}

// VmRSS of this process in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   204800 kB" loses its 6-character label and its unit, and 204800
        // / 1024 gives 200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void BM_ResidentOverLoads(benchmark::State &state)
{
    TRVVlcPlayer player { QStringList { QStringLiteral("--aout=dummy") } };
    TRVVideoView view;
    view.resize(960, 540);
    view.setPlayer(&player);
    view.show();
    for (auto _ : state) {
        double after10 = 0;
        int failed = 0;
        for (int load = 1; load <= g_loads; ++load) {
            // Odd loads take clip 1 and even ones clip 0, so the same file never comes twice in a
            // row.
            if (!player.load(g_clips.at(load % 2))) {
                ++failed;
                continue;
            }
            player.play();
            // The wait runs the event loop until the player reports a picture. There is no unload
            // afterwards: the next load replaces a clip that is still playing.
            if (!waitFor(&player, &TRVMediaPlayer::firstFrameShown, 10000))
                ++failed;
            if (load == 10)
                after10 = residentMb();
        }
        // The last reading is taken with nothing loaded, the one after 10 loads with a clip still
        // open.
        player.unload();
        const double afterAll = residentMb();
        state.counters["rss_after_10_mb"] = after10;
        state.counters["rss_after_all_mb"] = afterAll;
        state.counters["ratio"] = afterAll / after10;
        state.counters["failed_loads"] = failed;
        std::printf("loads %d: resident %.0f MB after 10, %.0f MB after all, ratio %.2f\n", g_loads, after10,
            afterAll, afterAll / after10);
    }
}

} // namespace

// One iteration is enough, as the repetition is the loop over the loads inside it.
BENCHMARK(BM_ResidentOverLoads)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        // 8 is the length of "--loads=", so "--loads=50" gives 50.
        if (std::strncmp(argv[i], "--loads=", 8) == 0)
            g_loads = std::atoi(argv[i] + 8);
    }
    QTemporaryDir dir;
    g_clips = { dir.filePath(QStringLiteral("alwa_20240101_120000_F.mp4")),
        dir.filePath(QStringLiteral("alwa_20240101_120015_F.mp4")) };
    if (!makeClip(g_clips.at(0), "testsrc2") || !makeClip(g_clips.at(1), "smptebars")) {
        std::fprintf(stderr, "ffmpeg could not make the clips\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
