// torva-tool records on sparse OBD files of 1 and 10 million records (68 and 680 MB): the time and
// the peak resident memory of the process, which should stay the same for any file size.
// TORVA_BENCH_TOOL=PATH measures another build of the tool.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr qint64 kRecordSize = 68;

// A file of the given count of all-zero records, holes on disk but read as data.
QString sparseFile(const QTemporaryDir &dir, qint64 records)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("records-%1.obd").arg(records));
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        QByteArray header(12, '\0');
        qToLittleEndian<quint32>(quint32(records), header.data());
        if (file.write(header) != header.size() || !file.resize(12 + kRecordSize * records))
            return QString();
    }
    return path;
}

QByteArray toolPath()
{
    const QByteArray other = qgetenv("TORVA_BENCH_TOOL");
    return other.isEmpty() ? QByteArray(TORVA_TOOL_PATH) : other;
}

struct ToolRun
{
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// One run with stdout to /dev/null; the peak resident size of that process alone.
ToolRun runRecords(const QString &file)
{
    const QByteArray tool = toolPath();
    const QByteArray path = QFile::encodeName(file);
    char *argv[] = { const_cast<char *>(tool.constData()), const_cast<char *>("records"),
        const_cast<char *>(path.constData()), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ToolRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage = {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

void BM_RecordsPeakMemory(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString file = sparseFile(dir, state.range(0));
    if (file.isEmpty()) {
        state.SkipWithError("cannot make the records file");
        return;
    }
    long peak = 0;
    for (auto _ : state) {
        const ToolRun run = runRecords(file);
        if (!run.ok) {
            state.SkipWithError("torva-tool records failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_MiB"] = double(peak) / 1024.0;
    state.counters["records_per_s"] = benchmark::Counter(
        double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordsPeakMemory)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
