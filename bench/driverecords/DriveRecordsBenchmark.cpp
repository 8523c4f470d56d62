// A million OBD records (68 MB): the viewer's first rows after the read, scrolling, the memory it
// holds, and torva-tool records against a bare C fread + snprintf loop over the same file.
#include "BareRecordsLoop.h"
#include "BenchSupport.h"
#include "DriveRecordFile.h"
#include "TRVDriveRecordTableModel.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVSettingForObdDriveInfoViewController.h"
#include "TRVTexts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::uint32_t kRecords = 1000000;

// Every field follows from the index alone, so the file is the same on each run. The cycles also
// reach the values the CSV prints as "-": weekday 7, GPS speed -1, gears 0 and 5, seat belt state
// 2, and 9999 in swa and abt.
_OBD_SAVE_VALUE_STRUCT recordAt(std::uint32_t i)
{
    _OBD_SAVE_VALUE_STRUCT r {};
    r.seq = i + 1;
    r.year = 124, r.month = std::uint8_t(1 + i % 12), r.day = std::uint8_t(1 + i % 28);
    r.hour = std::uint8_t(i / 3600 % 24), r.minute = std::uint8_t(i / 60 % 60),
    r.second = std::uint8_t(i % 60);
    r.yoil = std::uint8_t(i % 8);
    r.latInt = std::uint16_t(3700 + i % 60), r.latFrac = std::uint16_t(i % 10000);
    r.lonInt = std::uint16_t(12700 + i % 60), r.lonFrac = std::uint16_t((i * 7) % 10000);
    r.gps_speed = std::int16_t(i % 130) - 1, r.cur_speed = std::int16_t(i % 131),
    r.rpm = std::int16_t(700 + i % 4000);
    r.driving_distance = std::int32_t(i * 13), r.battery = std::int16_t(12000 + i % 2500);
    r.acp = std::int16_t(i % 100), r.fbk = std::int16_t(i % 3) - 1, r.rll = std::int16_t(i % 2), r.lll = 0;
    // Every 500th record has the missing mark; the others run from -450 to 449.
    r.swa = i % 500 == 0 ? 9999 : std::int16_t(int(i % 900) - 450), r.sbt = 1, r.gel = std::int16_t(i % 70);
    r.gep = std::int16_t(i % 6), r.sbk = std::int16_t(i % 3), r.tpa = std::int16_t(i % 100);
    r.abt = i % 300 == 0 ? 9999 : std::int16_t(int(i % 4000) - 500);
    r.x = std::int16_t(int(i % 1024) - 512), r.y = std::int16_t(int(i % 777) - 388),
    r.z = std::int16_t(256 + i % 50);
    return r;
}

// The temporary folder lives and dies with this struct, so the path is good only as long as the
// struct is.
struct MillionFile
{
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

// Written once, in pieces, so making it costs no memory the measurements would see.
MillionFile &millionFile()
{
    // Made on the first call and shared by the benchmarks that follow. They ask for it ahead of
    // their timed loops, so writing it is not measured.
    static MillionFile file = [] {
        MillionFile f;
        f.path = f.dir.filePath(QStringLiteral("million.obd"));
        QFile out(f.path);
        if (!out.open(QIODevice::WriteOnly))
            std::abort();
        constexpr std::uint32_t kPiece = 10000;
        // Each pass writes a full piece, so kRecords must be a multiple of kPiece; here that makes
        // 100 pieces.
        for (std::uint32_t first = 0; first < kRecords; first += kPiece) {
            std::vector<_OBD_SAVE_VALUE_STRUCT> piece;
            for (std::uint32_t i = first; i < first + kPiece; ++i)
                piece.push_back(recordAt(i));
            QByteArray bytes = driveRecordFileBytes(piece);
            // Each piece is serialised with a header of its own. Only the first one is kept, so
            // the records follow each other without a gap.
            out.write(first == 0 ? bytes : bytes.mid(int(driverecord::kHeaderSize)));
        }
        // The header kept so far was made for the first piece of 10000 records. Its first four
        // bytes, where bareObdRecordsToCsv() reads the count, are replaced by the full number.
        out.seek(0);
        const std::uint32_t count = qToLittleEndian(kRecords);
        out.write(reinterpret_cast<const char *>(&count), 4);
        out.close();
        f.size = QFileInfo(f.path).size();
        return f;
    }();
    return file;
}

// Linux gives the resident size in kB, so "VmRSS: 204800 kB" becomes 200.0; stod skips the leading
// blanks and stops at the unit. Returns 0 if the line isn't found.
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each iteration opens a new window, waits for the records, paints the first rows and then
// scrolls. Only the first-rows time is handed in as the iteration time; the rest is reported
// through counters.
void BM_ViewerMillionRecords(benchmark::State &state)
{
    MillionFile &file = millionFile();
    struct
    {
        double rows = 0, readMs = 0, firstRowsMs = 0, worstStepMs = 0, meanStepMs = 0, heldMb = 0;
    } sums;
    for (auto _ : state) {
        // Taken before the window exists, so held_MB covers the window and its widgets as well as
        // the records.
        const double rssBefore = residentMegabytes();
        TRVDriveRecordsWindow window(QString(), file.path);
        window.resize(1000, 700);
        window.findChild<QTabWidget *>()->setCurrentIndex(1);
        TRVSettingForObdDriveInfoViewController *viewer = window.obdDriveInfoViewController();
        QTableView *table = viewer->tableView();

        QElapsedTimer read;
        QElapsedTimer firstRows;
        // Starts when the model is about to be reset, so it measures the reset and the first paint
        // but not the reading before it. Connected before show(), so that a reset during loading
        // is not missed.
        QObject::connect(
            viewer->model(), &QAbstractItemModel::modelAboutToBeReset, [&] { firstRows.start(); });
        read.start();
        window.show();
        // waitFor() connects only after show() has returned, so the signal must come from the
        // event loop, not from within show().
        if (!waitFor(viewer, &TRVDriveRecordViewController::recordsLoaded, 60000)) {
            state.SkipWithError("the records did not load");
            return;
        }
        const double readMs = msSince(read);
        // repaint() paints before it returns, whereas update() would only queue the work and leave
        // it out of the time.
        table->viewport()->repaint(); // the first rows as the next paint shows them
        const double firstRowsMs = msSince(firstRows);
        state.SetIterationTime(firstRowsMs / 1000.0);

        // Scrolling: page by page, then jumps across the whole table.
        QScrollBar *bar = table->verticalScrollBar();
        double worstStepMs = 0.0;
        double totalStepMs = 0.0;
        constexpr int kSteps = 200;
        for (int step = 0; step < kSteps; ++step) {
            QElapsedTimer timer;
            timer.start();
            // The first 100 steps go down a page at a time. In the other 100, step * 37 % 100 hits
            // each percentage from 0 to 99 once in scattered order (0, 37, 74, 11...), as 37 and
            // 100 share no factor. The qint64 keeps the product in range for a maximum above about
            // 21 million.
            if (step < kSteps / 2)
                bar->setValue(bar->value() + bar->pageStep());
            else
                bar->setValue(int(qint64(bar->maximum()) * ((step * 37) % 100) / 100));
            table->viewport()->repaint();
            const double ms = msSince(timer);
            worstStepMs = std::max(worstStepMs, ms);
            totalStepMs += ms;
        }
        const double rssAfter = residentMegabytes();
        sums.rows += double(viewer->flashDataNum());
        sums.readMs += readMs;
        sums.firstRowsMs += firstRowsMs;
        sums.worstStepMs = std::max(sums.worstStepMs, worstStepMs);
        sums.meanStepMs += totalStepMs / kSteps;
        sums.heldMb += rssAfter - rssBefore;
    }
    // Means over the iterations; the worst scroll step is the worst of all.
    const auto mean = [](double sum) { return benchmark::Counter(sum, benchmark::Counter::kAvgIterations); };
    state.counters["rows"] = mean(sums.rows);
    state.counters["read_ms"] = mean(sums.readMs);
    state.counters["first_rows_ms"] = mean(sums.firstRowsMs);
    state.counters["scroll_worst_ms"] = sums.worstStepMs;
    state.counters["scroll_mean_ms"] = mean(sums.meanStepMs);
    state.counters["held_MB"] = mean(sums.heldMb);
    // Memory held relative to the file's size: 1.0 means as many bytes in memory as on disk.
    state.counters["held_per_file"] = mean(sums.heldMb * 1024.0 * 1024.0 / double(file.size));
}
// With manual time the reported figure is what SetIterationTime() was given. The fixed count keeps
// the run short, since each iteration loads the whole file.
BENCHMARK(BM_ViewerMillionRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Includes starting the process. The output goes to the null device, as in the bare loop, so disk
// writes don't count on either side.
void BM_ToolRecords(benchmark::State &state)
{
    MillionFile &file = millionFile();
    for (auto _ : state) {
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(QStringLiteral(TORVA_TOOL_PATH), { QStringLiteral("records"), file.path });
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
            state.SkipWithError("torva-tool records failed");
            return;
        }
    }
}
// The work happens in a child process, whose CPU time the benchmark's own CPU clock doesn't see,
// hence wall time.
BENCHMARK(BM_ToolRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BareFreadSnprintf(benchmark::State &state)
{
    MillionFile &file = millionFile();
    const QByteArray path = QFile::encodeName(file.path);
    for (auto _ : state) {
        std::FILE *out = std::fopen("/dev/null", "w");
        benchmark::DoNotOptimize(bareObdRecordsToCsv(path.constData(), out));
        std::fclose(out);
    }
}
BENCHMARK(BM_BareFreadSnprintf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Not timed: the tool prints what the bare loop prints, so the two do the same work.
void BM_SameOutput(benchmark::State &state)
{
    MillionFile &file = millionFile();
    QTemporaryDir dir;
    const QString bare = dir.filePath(QStringLiteral("bare.csv"));
    const QString tool = dir.filePath(QStringLiteral("tool.csv"));
    for (auto _ : state) {
        std::FILE *out = std::fopen(QFile::encodeName(bare).constData(), "w");
        bareObdRecordsToCsv(QFile::encodeName(file.path).constData(), out);
        std::fclose(out);
        QProcess process;
        process.setStandardOutputFile(tool);
        process.start(QStringLiteral(TORVA_TOOL_PATH), { QStringLiteral("records"), file.path });
        // The tool must have ended before the files are compared, or its output could still be
        // incomplete.
        process.waitForFinished(120000);
    }
    QFile a(bare);
    QFile b(tool);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    if (a.readAll() != b.readAll())
        state.SkipWithError("torva-tool and the bare loop print different texts");
}
BENCHMARK(BM_SameOutput)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installTexts(QStringLiteral("en"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
