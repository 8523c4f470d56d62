// Repairs a one-minute 1080p30 recording (about 100 MB) whose index was lost, against what the
// same bytes cost by other means in the same run: `cat FILE > /dev/null` from a warm cache, `cp`
// of the same file into the same output folder, and `cp` followed by `sync -d` of the copy (the
// repair syncs its file before it gets its name). Output folders on ext4 (under /tmp) and on
// tmpfs (/dev/shm). TORVA_BENCH_RUNS runs (15 unless said), the four in an order that turns each
// run, the outputs removed and the folder synced before each; medians (min-max). Then the peak
// resident memory of a process that only repairs (wait4), for this file and a 4x longer one.
#include "BenchSpread.h"
#include "MovieLength.h"
#include "RecordingRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QString g_damaged;
QString g_reference;

bool makeRecording(const QString &path, int seconds)
{
    const QStringList args { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
        QStringLiteral("-vf"), QStringLiteral("format=yuv420p"), QStringLiteral("-c:v"),
        QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-b:v"), QStringLiteral("13M"), QStringLiteral("-g"), QStringLiteral("30"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"),
        QStringLiteral("-movflags"), QStringLiteral("+faststart"), path };
    return QProcess::execute(QStringLiteral("ffmpeg"), args) == 0;
}

// The file without its index: "ftyp" and "mdat", copied a megabyte at a time.
bool dropIndex(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    for (qint64 at = 0; at + 8 <= in.size();) {
        in.seek(at);
        const QByteArray header = in.read(8);
        const auto *p = reinterpret_cast<const uchar *>(header.constData());
        const qint64 size = qint64(p[0]) << 24 | qint64(p[1]) << 16 | qint64(p[2]) << 8 | p[3];
        if (size < 8)
            return false;
        if (header.mid(4, 4) != "moov" && header.mid(4, 4) != "free") {
            in.seek(at);
            for (qint64 left = size; left > 0;) {
                const QByteArray chunk = in.read(std::min<qint64>(left, 1 << 20));
                if (chunk.isEmpty() || out.write(chunk) != chunk.size())
                    return false;
                left -= chunk.size();
            }
        }
        at += size;
    }
    return true;
}

// Runs a program with its arguments, standard output to /dev/null; false unless it exits with 0.
bool run(const std::vector<std::string> &args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double cpuSeconds()
{
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The repair and its yardsticks, output into folder, alternately.
void againstTheCopy(benchmark::State &state, const QString &folder)
{
    const int runs = qEnvironmentVariableIsEmpty("TORVA_BENCH_RUNS")
        ? 15
        : qEnvironmentVariableIntValue("TORVA_BENCH_RUNS");
    const std::string input = QFile::encodeName(g_damaged).toStdString();
    const QString repaired = folder + QStringLiteral("/alwa_20240517_083100_F_repaired.mp4");
    const QString copied = folder + QStringLiteral("/alwa_20240517_083100_F.mp4");
    const std::string copy = QFile::encodeName(copied).toStdString();
    const std::string where = QFile::encodeName(folder).toStdString();
    enum Side { Cat, Cp, CpSync, Repair, Sides };
    const char *names[Sides] = { "cat", "cp", "cp_sync", "repair" };
    std::vector<double> repairCpu;
    RepairOutcome result;
    bool failed = false;
    const auto measure = [&](int side) {
        QFile::remove(repaired);
        QFile::remove(copied);
        // What an earlier run left to write back must not land in this one.
        failed = !run({ "sync", "-f", where }) || failed;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = cpuSeconds();
        switch (side) {
        case Cat:
            failed = !run({ "cat", input }) || failed;
            break;
        case Cp:
            failed = !run({ "cp", input, copy }) || failed;
            break;
        case CpSync:
            failed = !run({ "cp", input, copy }) || !run({ "sync", "-d", copy }) || failed;
            break;
        default:
            result = repairRecording({ g_damaged, repaired, g_reference });
            failed = !result.repaired() || failed;
            repairCpu.push_back(cpuSeconds() - cpu);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        return elapsed.count();
    };
    for (auto _ : state) {
        run({ "cat", input }); // from the page cache from here on
        std::vector<double> times[Sides];
        for (int i = 0; i < runs; ++i) {
            for (int k = 0; k < Sides; ++k) {
                const int side = (i + k) % Sides;
                times[side].push_back(measure(side));
            }
        }
        Spread spreads[Sides];
        std::printf("output on %s, %d runs, median (min-max):\n", where.c_str(), runs);
        for (int side = 0; side < Sides; ++side) {
            spreads[side] = spreadOf(times[side]);
            state.counters[std::string(names[side]) + "_ms"] = spreads[side].median * 1e3;
            std::printf("  %-8s %7.1f ms (%.1f-%.1f)\n", names[side], spreads[side].median * 1e3,
                spreads[side].min * 1e3, spreads[side].max * 1e3);
        }
        const Spread cpu = spreadOf(repairCpu);
        std::printf("  repair CPU %.1f ms (%.1f-%.1f)\n", cpu.median * 1e3, cpu.min * 1e3, cpu.max * 1e3);
        const double repair = spreads[Repair].median;
        std::printf("  repair/cat %.2f   repair/cp %.2f   repair/(cp + sync) %.2f   (goal: repair/cat 3.0)\n",
            repair / spreads[Cat].median, repair / spreads[Cp].median, repair / spreads[CpSync].median);
        state.SetIterationTime(repair);
        state.counters["repair_cat"] = repair / spreads[Cat].median;
        state.counters["repair_cp"] = repair / spreads[Cp].median;
        state.counters["repair_cp_sync"] = repair / spreads[CpSync].median;
        state.counters["frames"] = double(result.framesRecovered);
    }
    QFile::remove(repaired);
    QFile::remove(copied);
    if (failed)
        state.SkipWithError("a run failed");
}

// Peak resident memory in MiB of a fresh process of this program that only repairs (wait4).
double repairPeakMiB(const char *self, const QString &damaged, const QString &output)
{
    const std::string in = QFile::encodeName(damaged).toStdString();
    const std::string out = QFile::encodeName(output).toStdString();
    const std::string ref = QFile::encodeName(g_reference).toStdString();
    char *argv[]
        = { const_cast<char *>(self), const_cast<char *>("--repair-only"), const_cast<char *>(in.c_str()),
              const_cast<char *>(out.c_str()), const_cast<char *>(ref.c_str()), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    struct rusage usage
    {
    };
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--repair-only") {
        g_reference = QFile::decodeName(argv[4]);
        return repairRecording({ QFile::decodeName(argv[2]), QFile::decodeName(argv[3]), g_reference })
                   .repaired()
            ? 0
            : 1;
    }
    // The recordings and the ext4 output folder under /tmp; the tmpfs one in /dev/shm.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torva-bench-repair-XXXXXX"));
    QTemporaryDir ext4(QDir::tempPath() + QStringLiteral("/torva-bench-repair-out-XXXXXX"));
    QTemporaryDir tmpfs(QStringLiteral("/dev/shm/torva-bench-repair-XXXXXX"));
    if (!dir.isValid() || !ext4.isValid() || !tmpfs.isValid())
        return 1;
    const QString healthy = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    g_reference = healthy;
    g_damaged = dir.filePath(QStringLiteral("alwa_20240517_083100_F.mp4"));
    const QString longHealthy = dir.filePath(QStringLiteral("long.mp4"));
    const QString longDamaged = dir.filePath(QStringLiteral("alwa_20240517_090000_F.mp4"));
    if (!makeRecording(healthy, 60) || !dropIndex(healthy, g_damaged) || !makeRecording(longHealthy, 240)
        || !dropIndex(longHealthy, longDamaged)) {
        std::fprintf(stderr, "cannot make the recordings (ffmpeg)\n");
        return 1;
    }
    QFile::remove(longHealthy);
    std::printf("damaged recording: %.1f MB; 4x longer one: %.1f MB\n", QFileInfo(g_damaged).size() / 1e6,
        QFileInfo(longDamaged).size() / 1e6);

    const QString ext4Path = ext4.path();
    const QString tmpfsPath = tmpfs.path();
    benchmark::RegisterBenchmark(
        "BM_RepairToExt4", [&](benchmark::State &state) { againstTheCopy(state, ext4Path); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "BM_RepairToTmpfs", [&](benchmark::State &state) { againstTheCopy(state, tmpfsPath); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const QString &folder : { ext4Path, tmpfsPath }) {
        std::printf("peak memory, output on %s: 1 minute %.1f MiB, 4 minutes %.1f MiB (goal 64)\n",
            QFile::encodeName(folder).constData(),
            repairPeakMiB(argv[0], g_damaged, folder + QStringLiteral("/repaired.mp4")),
            repairPeakMiB(argv[0], longDamaged, folder + QStringLiteral("/long_repaired.mp4")));
        QFile::remove(folder + QStringLiteral("/repaired.mp4"));
        QFile::remove(folder + QStringLiteral("/long_repaired.mp4"));
    }
    return 0;
}
