// Scans a generated card of 15000 recordings in 150 folders plus 5000 other files, and in the same run
// times `find TREE -type f` over it, then prints the ratio.
#include "TRVMediaList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds one temporary tree of empty files, then runs the registered benchmarks against it through
// g_tree. All but the sort benchmark go through timeIterations, which hands each measured time to
// the library and to record, where g_seconds keeps the smallest per name. Programs run through
// runAndDrain, so their time covers process start, output and exit. After the run main divides the
// kept times by the one for "find", so a ratio needs both of its benchmarks to have run.
extern char **environ;

namespace {

constexpr int kFolders = 150;
constexpr int kRecordingsPerFolder = 100;
constexpr int kOtherFiles = 5000;

QString g_tree;
std::map<std::string, double> g_seconds; // best time of one iteration, by benchmark

// Opening for writing is enough to create the file, and the QFile destructor closes it. A failure
// ends the process, since timings over a partial tree would not match the printed counts.
void createEmpty(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create the benchmark tree");
}

// DCIM/<division>/<nnn>/ with 100 recordings each; the other files (thumbnails, logs, drive records)
// are spread over the same folders.
void createTree(const QString &root)
{
    static const char *const kPrefixes[] = { "alwa", "motion", "event" };
    static const char *const kOtherSuffixes[] = { "jpg", "THM", "txt", "drv" };
    int other = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
        const char *prefix = kPrefixes[folder % 3];
        const QString dir = root + QString::asprintf("/DCIM/%s/%03d", prefix, folder);
        QDir().mkpath(dir);
        for (int i = 0; i < kRecordingsPerFolder; ++i) {
            // A running number over all folders, so every recording gets its own time. Folder 20,
            // i 5 gives 2005: day index 1, 09:25, second 5, odd i, hence
            // event_20230202_092505_R.MP4. The largest, 14999, has day index 10, so neither month
            // nor day wraps.
            const int minute = folder * kRecordingsPerFolder + i;
            createEmpty(dir
                + QString::asprintf("/%s_2023%02d%02d_%02d%02d%02d_%c.MP4", prefix, 1 + minute / 1440 % 12,
                    1 + minute / 1440 % 28, minute / 60 % 24, minute % 60, i % 60, i % 2 ? 'R' : 'F'));
        }
        // Spreads the division's remainder over the first folders: 5000 / 150 is 33 with 50 left,
        // so folders 0 to 49 get 34 files and the other 100 get 33.
        const int others = kOtherFiles / kFolders + (folder < kOtherFiles % kFolders ? 1 : 0);
        for (int i = 0; i < others; ++i, ++other)
            createEmpty(dir + QString::asprintf("/file_%05d.%s", other, kOtherSuffixes[other % 4]));
    }
}

void record(const std::string &name, double seconds)
{
    // Looks the name up first because operator[] would insert 0.0 for a new name, and no real time
    // is smaller than that.
    auto it = g_seconds.find(name);
    if (it == g_seconds.end() || seconds < it->second)
        g_seconds[name] = seconds;
}

// Runs a program with its output drained through a pipe, as a shell user would see it.
size_t runAndDrain(const std::vector<std::string> &args)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char *> argv;
    // The pointers refer to the strings in args, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    size_t total = 0;
    char buffer[65536];
    // read returns 0 only when no write end is left open. The parent's own copy is therefore
    // closed before this loop, which would otherwise never end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        total += size_t(n);
    ::close(fds[0]);
    // Waiting comes after the draining: a child with more output than the pipe holds blocks until
    // someone reads, so waiting first could hang both. Without a successful spawn there is no
    // child to wait for.
    if (spawned == 0)
        ::waitpid(pid, nullptr, 0);
    return total;
}

template <typename Work> void timeIterations(benchmark::State &state, const std::string &name, Work work)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Manual times count only for benchmarks registered with UseManualTime, as main does for
        // each one. The bookkeeping in record lies outside the measured span.
        state.SetIterationTime(elapsed.count());
        record(name, elapsed.count());
    }
}

void BM_ScanFolder(benchmark::State &state)
{
    qsizetype found = 0;
    timeIterations(state, "scan", [&] { found = TRVMediaList::scanFolder(g_tree).size(); });
    state.counters["recordings"] = double(found);
}

// The walk alone and the sort alone, to tell where the scan's time goes.
void BM_EachDir(benchmark::State &state)
{
    timeIterations(state, "eachDir", [&] {
        QVector<TRVMediaPtr> array;
        TRVMediaList::eachDir(g_tree, array);
        benchmark::DoNotOptimize(array.size());
    });
}

void BM_Sort(benchmark::State &state)
{
    // Listed once outside the loop; each iteration sorts a fresh copy, because sorting an already
    // sorted list would measure something else.
    QVector<TRVMediaPtr> listed;
    TRVMediaList::eachDir(g_tree, listed);
    for (auto _ : state) {
        QVector<TRVMediaPtr> array = listed;
        // QVector copies share their data until written to. Detaching here makes the real copy
        // before the clock starts, so it is not charged to the sort.
        array.detach();
        const auto start = std::chrono::steady_clock::now();
        TRVMediaList::sortMedias(array);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
    }
}

void BM_BackgroundScan(benchmark::State &state)
{
    TRVMediaList list;
    timeIterations(state, "background", [&] {
        list.setDirectoryPath(g_tree);
        // Waiting inside the timed work makes the time run to the end of the scans and not just to
        // the return of setDirectoryPath.
        list.waitForScans();
    });
    state.counters["recordings"] = double(list.count());
}

void BM_FindTypeF(benchmark::State &state)
{
    const std::string tree = QFile::encodeName(g_tree).toStdString();
    size_t bytes = 0;
    timeIterations(state, "find", [&] { bytes = runAndDrain({ "find", tree, "-type", "f" }); });
    state.counters["output_bytes"] = double(bytes);
}

void BM_ToolScan(benchmark::State &state)
{
    const std::string tree = QFile::encodeName(g_tree).toStdString();
    size_t bytes = 0;
    timeIterations(state, "tool", [&] { bytes = runAndDrain({ TORVA_TOOL_PATH, "scan", tree }); });
    state.counters["output_bytes"] = double(bytes);
}

void printRatio(const char *label, const std::string &name)
{
    // A benchmark filter on the command line or an absent tool leaves names unrecorded; such a
    // line is dropped. A scan of 30 ms against 20 ms for find prints ratio 1.50.
    if (g_seconds.count(name) && g_seconds.count("find"))
        std::printf("%-36s %8.2f ms   find -type f %8.2f ms   ratio %.2f\n", label, g_seconds[name] * 1e3,
            g_seconds["find"] * 1e3, g_seconds[name] / g_seconds["find"]);
}

} // namespace

int main(int argc, char **argv)
{
    // Must live until the benchmarks have ended, since its destructor removes the tree.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_tree = dir.path();
    createTree(g_tree);

    benchmark::RegisterBenchmark("BM_ScanFolder", BM_ScanFolder)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_EachDir", BM_EachDir)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Sort", BM_Sort)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_BackgroundScan", BM_BackgroundScan)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FindTypeF", BM_FindTypeF)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    if (QFileInfo(QStringLiteral(TORVA_TOOL_PATH)).isExecutable())
        benchmark::RegisterBenchmark("BM_ToolScan", BM_ToolScan)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nbest iteration, %d recordings in %d folders + %d other files:\n",
        kFolders * kRecordingsPerFolder, kFolders, kOtherFiles);
    printRatio("TRVMediaList::scanFolder", "scan");
    printRatio("background scan (setDirectoryPath)", "background");
    printRatio("torva-tool scan (process)", "tool");
    return 0;
}
