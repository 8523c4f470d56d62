// Repairs a one-minute 1080p30 recording (about 100 MB) whose index was lost, and in the same run
// reads the same file with `cat FILE > /dev/null` from a warm cache; prints the ratio, and the peak
// resident memory of a process that does only the repair (wait4), for this file and a 4x longer one.
#include "MovieLength.h"
#include "RecordingRepair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

QString g_damaged;
QString g_reference;
QString g_output;
std::map<std::string, double> g_seconds;

void record(const std::string &name, double seconds)
{
    auto it = g_seconds.find(name);
    if (it == g_seconds.end() || seconds < it->second)
        g_seconds[name] = seconds;
}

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

void BM_Repair(benchmark::State &state)
{
    RepairOutcome result;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        result = repairRecording({ g_damaged, g_output, g_reference });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        record("repair", elapsed.count());
    }
    if (!result.repaired())
        state.SkipWithError(result.reason.toStdString().c_str());
    state.counters["frames"] = double(result.framesRecovered);
}

void BM_Cat(benchmark::State &state)
{
    const std::string path = QFile::encodeName(g_damaged).toStdString();
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char *argv[] = { const_cast<char *>("cat"), const_cast<char *>(path.c_str()), nullptr };
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) == 0)
            ::waitpid(pid, nullptr, 0);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        posix_spawn_file_actions_destroy(&actions);
        state.SetIterationTime(elapsed.count());
        record("cat", elapsed.count());
    }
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
    QTemporaryDir dir;
    // The timed repair writes to tmpfs when there is one: the figure is the repair's, not the disk's
    // (the new file is synced before it gets its name). Memory is measured writing beside the input.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir fast(QFileInfo(shm).isWritable() ? shm + QStringLiteral("/torva-bench-XXXXXX") : QString());
    if (!dir.isValid())
        return 1;
    const QString healthy = dir.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
    g_reference = healthy;
    g_damaged = dir.filePath(QStringLiteral("alwa_20240517_083100_F.mp4"));
    g_output = fast.filePath(QStringLiteral("alwa_20240517_083100_F_repaired.mp4"));
    const QString longHealthy = dir.filePath(QStringLiteral("long.mp4"));
    const QString longDamaged = dir.filePath(QStringLiteral("alwa_20240517_090000_F.mp4"));
    if (!makeRecording(healthy, 60) || !dropIndex(healthy, g_damaged) || !makeRecording(longHealthy, 240)
        || !dropIndex(longHealthy, longDamaged)) {
        std::fprintf(stderr, "cannot make the recordings (ffmpeg)\n");
        return 1;
    }
    std::printf("damaged recording: %.1f MB; 4x longer one: %.1f MB\n", QFileInfo(g_damaged).size() / 1e6,
        QFileInfo(longDamaged).size() / 1e6);

    benchmark::RegisterBenchmark("BM_Repair", BM_Repair)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Cat", BM_Cat)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_seconds.count("repair") && g_seconds.count("cat"))
        std::printf("repair %8.1f ms   cat > /dev/null %8.1f ms   ratio %.2f (goal 3.0)\n",
            g_seconds["repair"] * 1e3, g_seconds["cat"] * 1e3, g_seconds["repair"] / g_seconds["cat"]);
    std::printf("peak memory: 1 minute %.1f MiB, 4 minutes %.1f MiB (goal 64)\n",
        repairPeakMiB(argv[0], g_damaged, dir.filePath(QStringLiteral("repaired.mp4"))),
        repairPeakMiB(argv[0], longDamaged, dir.filePath(QStringLiteral("long_repaired.mp4"))));
    return 0;
}
