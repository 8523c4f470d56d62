// Run: build/bench/clip/bench_clip (the recordings are made once into /tmp/torva-bench-clip).
#include "ClipWriter.h"
#include "TRVMediaList.h"
#include "TelemetryWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kCard[] = "/tmp/torva-bench-clip/card";
// Start times of four recordings that follow one another, a minute apart. The day and hour in at()
// have to match these names.
const char *const kStarts[] = { "080000", "080100", "080200", "080300" };

// Milliseconds since 1970 for a time after 08:00 on day 19860, which is 17 May 2024, the date in
// the file names. at(0, 30) is 1715932830000. The 64-bit start matters because the product with
// 1000 does not fit 32 bits.
qint64 at(int minute, int second)
{
    return (qint64(19860) * 86400 + 8 * 3600 + minute * 60 + second) * 1000;
}

QString recording(const char *start, bool front)
{
    return QStringLiteral("%1/Normal/alwa_20240517_%2_%3.mp4")
        .arg(QLatin1String(kCard), QLatin1String(start), front ? QStringLiteral("F") : QStringLiteral("R"));
}

// Builds under a temporary name and renames at the end, so a file with the final name is a
// finished one and can be reused by later runs. A failed step leaves just the temporary file,
// which -y overwrites next time.
bool makeRecording(const QString &path, bool front)
{
    if (QFile::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=60") };
    // The front camera alone has sound. This second input has to precede the codec options,
    // because ffmpeg applies options to the next file named, here the output.
    if (front) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=60");
    }
    // At 30 frames a second, -g 30 allows at most a second between keyframes, so a cut never has
    // far to go to reach one. At 12 Mbit/s a minute is about 90 MB.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("ultrafast") << QStringLiteral("-b:v") << QStringLiteral("12M")
         << QStringLiteral("-g") << QStringLiteral("30") << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuv420p");
    if (front)
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << QStringLiteral("-movflags") << QStringLiteral("+faststart") << path + QStringLiteral(".tmp.mp4");
    if (QProcess::execute(QStringLiteral("ffmpeg"), args) != 0)
        return false;
    QVector<TelemetrySample> samples(60);
    if (!injectTelemetry(path + QStringLiteral(".tmp.mp4"), samples))
        return false;
    return QFile::rename(path + QStringLiteral(".tmp.mp4"), path);
}

// The static result makes the work happen once for both benchmarks. A failure is remembered too,
// so the second benchmark does not try again.
bool makeCard()
{
    static const bool made = [] {
        for (const char *start : kStarts) {
            for (bool front : { true, false }) {
                if (!makeRecording(recording(start, front), front))
                    return false;
            }
        }
        return true;
    }();
    return made;
}

// Peak resident memory since the last reset, in MiB.
void resetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        // Writing 5 makes Linux lower the recorded peak to the memory in use now. If the file
        // cannot be opened, the old peak stays.
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Reads the peak the kernel keeps for this process, given in kB: 204800 becomes 200. Returns -1
// when it cannot be read, which the maximum in BM_Clip turns into 0.
double peakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void BM_Clip(benchmark::State &state)
{
    if (!makeCard()) {
        state.SkipWithError("cannot make the recordings");
        return;
    }
    const QVector<TRVMediaPtr> library = TRVMediaList::scanFolder(QLatin1String(kCard));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder for each iteration, so no clip is written over an earlier one.
        QTemporaryDir out(QStringLiteral("/tmp/torva-bench-clip/out-XXXXXX"));
        ClipRequest request;
        request.sourceFolder = QLatin1String(kCard);
        request.library = library;
        // Three minutes: the last half of the first recording, the two middle ones whole, and the
        // first half of the fourth.
        request.fromMs = at(0, 30);
        request.toMs = at(3, 30);
        request.outputFolder = out.filePath(QStringLiteral("clip"));
        // Comes last before the timer resumes, so the peak covers writeClip and what the process
        // already held.
        resetPeak();
        state.ResumeTiming();
        const ClipResult result = writeClip(request);
        state.PauseTiming();
        peak = std::max(peak, peakMiB());
        if (!result.ok())
            state.SkipWithError(result.message.toUtf8().constData());
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
}

// The same cut of each camera by ffmpeg's concat demuxer, stream copy (no hashes, no telemetry).
void BM_FfmpegConcatCopy(benchmark::State &state)
{
    if (!makeCard()) {
        state.SkipWithError("cannot make the recordings");
        return;
    }
    QTemporaryDir work(QStringLiteral("/tmp/torva-bench-clip/ffmpeg-XXXXXX"));
    QStringList lists;
    for (bool front : { true, false }) {
        QString text;
        for (int i = 0; i < 4; ++i) {
            // inpoint and outpoint apply to the file line before them, so the order of these lines
            // matters. The parts are 30, 60, 60 and 30 seconds, the same 180 as in BM_Clip.
            text += QStringLiteral("file '%1'\n").arg(recording(kStarts[i], front));
            if (i == 0)
                text += QStringLiteral("inpoint 30\n");
            if (i == 3)
                text += QStringLiteral("outpoint 30\n");
        }
        const QString list = work.filePath(front ? QStringLiteral("front.txt") : QStringLiteral("rear.txt"));
        QFile file(list);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        lists << list;
    }
    for (auto _ : state) {
        for (const QString &list : lists) {
            // The safe option is 0 because the lists hold absolute paths, which the demuxer
            // otherwise refuses. Both cameras write the same out.mp4, the rear replacing the
            // front.
            const int status = QProcess::execute(QStringLiteral("ffmpeg"),
                { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                    QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"),
                    QStringLiteral("-i"), list, QStringLiteral("-c"), QStringLiteral("copy"),
                    work.filePath(QStringLiteral("out.mp4")) });
            if (status != 0)
                state.SkipWithError("ffmpeg failed");
        }
    }
}

BENCHMARK(BM_Clip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Real time is needed here: the work is done in a child process, whose processor time the
// benchmark's own thread does not show.
BENCHMARK(BM_FfmpegConcatCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
