// The share video of 3 minutes of 1080p30 front + rear (three one-minute recordings a camera, the
// front with sound and telemetry) as a 1080p picture-in-picture with captions, against ffmpeg doing
// the same overlay with the same encoder settings, in the same run and in turn.
//
//   bench_compose [--media=DIR] [--runs=N] [--preset=P] [--seconds=S] [--decoder-threads=N]
//
// Run it pinned to four cores (taskset -c 4-7 bench_compose): ffmpeg inherits the pinning.

#include "ClipMaker.h"
#include "TelemetryWriter.h"
#include "VideoComposer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes the text behind the first argument that starts with "--name=". The 3 added to the name's
// length covers the two dashes and the equals sign: for "runs", "--runs=5" is cut at 7 and gives
// "5". "--runs" without an equals sign doesn't match and leaves the fallback, while "--runs="
// gives an empty text, which toInt() turns into 0.
QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    for (const QString &arg : args)
        if (arg.startsWith(QStringLiteral("--") + name + QLatin1Char('=')))
            return arg.mid(name.size() + 3);
    return fallback;
}

// Blocks until the program has ended, with no time limit (-1). A program that can't be started,
// one that crashes and one with a non-zero exit code all come back as false.
bool run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        return false;
    }
    return true;
}

// Counts the clock up from 08:30:00, so minute 0 front is alwa_20240517_083000_F.mp4 and minute 2
// rear is alwa_20240517_083200_R.mp4. The field stays a clock minute for minutes 0 to 29.
// makeMedia() and main() both build their paths here, which is what keeps them in step.
QString recordingName(int minute, char channel)
{
    return QStringLiteral("alwa_20240517_08%1%2_%3.mp4")
        .arg(30 + minute)
        .arg(QStringLiteral("00"))
        .arg(QLatin1Char(channel));
}

// Fills the folder with one front and one rear clip a minute. A clip already there is kept on the
// strength of its name alone, so later runs start quickly; after changing the clip options below,
// use an empty folder.
bool makeMedia(const QString &dir, int seconds)
{
    QDir().mkpath(dir);
    for (int minute = 0; minute * 60 < seconds; ++minute) {
        for (const char channel : { 'F', 'R' }) {
            const QString file = dir + QLatin1Char('/') + recordingName(minute, channel);
            if (QFile::exists(file))
                continue;
            ClipOptions options;
            // The last clip takes only what is left: for 150 seconds the loop makes minutes 0, 1
            // and 2, and the third clip is min(60, 150 - 120) = 30 seconds long.
            options.durationSeconds = std::min(60, seconds - minute * 60);
            options.width = 1920;
            options.height = 1080;
            options.fps = 30;
            // The ffmpeg command maps its sound from the first input, the front list, so the front
            // clips need an audio track.
            options.withAudio = channel == 'F';
            options.picture
                = channel == 'F' ? ClipOptions::Picture::TestPicture : ClipOptions::Picture::ColourBars;
            QString error;
            std::fprintf(stderr, "making %s\n", qPrintable(file));
            if (!makeClip(file, options, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return false;
            }
            if (channel == 'F') {
                QVector<TelemetrySample> samples;
                // Ten samples for each second of the clip, 600 for a full minute. X runs from -20
                // to 19 and starts again; speed goes up by one each second from 40 to 69, then
                // starts again.
                for (int i = 0; i < int(options.durationSeconds * 10); ++i) {
                    TelemetrySample sample;
                    sample.X = i % 40 - 20;
                    sample.speed = 40 + (i / 10) % 30;
                    sample.satellites = 8;
                    sample.latitude = 3735.0 + i * 0.0001;
                    sample.longitude = 12700.0 + i * 0.0001;
                    samples << sample;
                }
                if (!injectTelemetry(file, samples, &error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return false;
                }
            }
        }
    }
    return true;
}

// Takes its own copy, so the caller's values keep their run order. The vector must not be empty.
// With an even count it gives the upper of the two middle values: index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable has to be
    // set before that. A value from the caller's environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString media
        = option(args, QStringLiteral("media"), QDir::tempPath() + QStringLiteral("/torva-bench-compose"));
    const int runs = option(args, QStringLiteral("runs"), QStringLiteral("3")).toInt();
    const QString preset = option(args, QStringLiteral("preset"), QStringLiteral("superfast"));
    const int seconds = option(args, QStringLiteral("seconds"), QStringLiteral("180")).toInt();
    if (!makeMedia(media, seconds))
        return 1;

    QStringList fronts;
    QStringList rears;
    QString frontList;
    QString rearList;
    // Has to walk the same minutes as makeMedia(), otherwise the lists would name clips that were
    // not made.
    for (int minute = 0; minute * 60 < seconds; ++minute) {
        fronts << media + QLatin1Char('/') + recordingName(minute, 'F');
        rears << media + QLatin1Char('/') + recordingName(minute, 'R');
        frontList += QStringLiteral("file '%1'\n").arg(fronts.last());
        rearList += QStringLiteral("file '%1'\n").arg(rears.last());
    }
    for (const auto &[name, text] : { std::pair { QStringLiteral("front.txt"), frontList },
             std::pair { QStringLiteral("rear.txt"), rearList } }) {
        // The file closes at the end of each pass, so both lists are complete on disk before
        // ffmpeg opens them.
        QFile file(media + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
            return 1;
    }

    ComposeRequest request;
    request.front = composePartsOf(fronts);
    request.rear = composePartsOf(rears);
    // The span starts where the first front recording starts and lasts the requested seconds,
    // matching the -t given to ffmpeg.
    request.from = request.front.first().start;
    request.to = request.from.addSecs(seconds);
    request.output = media + QStringLiteral("/ours.mp4");
    request.replace = true;
    request.preset = preset;
    // The request's own default is passed as the fallback, so leaving the option out changes
    // nothing.
    request.decoderThreads
        = option(args, QStringLiteral("decoder-threads"), QString::number(request.decoderThreads)).toInt();
    // The inset and band where ours puts them, for ffmpeg's overlay.
    const ComposeGeometry geometry = composeGeometry(ComposeLayout::PictureInPicture,
        InsetCorner::BottomRight, true, QSize(1920, 1080), QSize(1920, 1080), QSize(1920, 1080));
    // QString::arg() replaces numbered markers only, so the %{pts...} meant for drawtext passes
    // through untouched, and both uses of %5 get the top of the caption band. The rear picture is
    // scaled to the inset and laid over the front, then the band is filled and the running time is
    // written 20 pixels below its top.
    const QString filter = QStringLiteral(
        "[1:v]scale=%1:%2[inset];[0:v][inset]overlay=%3:%4,drawbox=x=0:y=%5:w=iw:h=%6:color=0x101010:t=fill,"
        "drawtext=fontfile=%7:text='%{pts\\:hms}':x=20:y=%5+20:fontsize=40:fontcolor=white[v]")
                               .arg(geometry.rear.width())
                               .arg(geometry.rear.height())
                               .arg(geometry.rear.x())
                               .arg(geometry.rear.y())
                               .arg(geometry.caption.y())
                               .arg(geometry.caption.height())
                               .arg(clipFontFile());
    // "-safe 0" lets the concat reader accept absolute paths, "-nostdin" keeps ffmpeg off the
    // terminal, and "-y" lets each run overwrite the file of the run before. Four encoder threads
    // match the four cores the benchmark is pinned to.
    const QStringList ffmpeg { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"),
        media + QStringLiteral("/front.txt"), QStringLiteral("-f"), QStringLiteral("concat"),
        QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"),
        media + QStringLiteral("/rear.txt"), QStringLiteral("-filter_complex"), filter,
        QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("0:a"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), preset,
        QStringLiteral("-crf"), QStringLiteral("23"), QStringLiteral("-profile:v"), QStringLiteral("high"),
        QStringLiteral("-threads"), QStringLiteral("4"), QStringLiteral("-c:a"), QStringLiteral("aac"),
        QStringLiteral("-b:a"), QStringLiteral("128k"), QStringLiteral("-movflags"),
        QStringLiteral("+faststart"), QStringLiteral("-t"), QString::number(seconds),
        media + QStringLiteral("/ffmpeg.mp4") };

    std::vector<double> ours;
    std::vector<double> theirs;
    // Taking turns spreads a slow change in the machine's load or clock speed over both sides
    // instead of letting it fall on one.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const ComposeResult result = composeVideo(request);
        if (!result.ok()) {
            std::fprintf(stderr, "compose failed: %s\n", qPrintable(result.message));
            return 1;
        }
        ours.push_back(timer.elapsed() / 1000.0);
        // Restarted so that ffmpeg's time holds none of ours; it does include starting the
        // process.
        timer.start();
        if (!run(QStringLiteral("ffmpeg"), ffmpeg))
            return 1;
        theirs.push_back(timer.elapsed() / 1000.0);
        std::printf("run %d: ours %.1f s, ffmpeg %.1f s\n", i + 1, ours.back(), theirs.back());
        // Output to a pipe or file is buffered in blocks, so without the flush a run's line would
        // not show up when the run ends.
        std::fflush(stdout);
    }
    // The median and the min and max below all read elements, so at least one run must have been
    // made.
    const double a = median(ours);
    const double b = median(theirs);
    // Times are also given as a share of the video's length: 45 s for 180 s of video prints 0.25.
    // A last ratio below 1 means ours was faster.
    std::printf(
        "preset %s, %d s of 1080p30 front + rear, medians of %d: ours %.1f s (%.2f of real time), ffmpeg "
        "%.1f s (%.2f of real time), ours / ffmpeg %.2f; ours min %.1f max %.1f, ffmpeg min %.1f max %.1f\n",
        qPrintable(preset), seconds, runs, a, a / seconds, b, b / seconds, a / b,
        *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()),
        *std::min_element(theirs.begin(), theirs.end()), *std::max_element(theirs.begin(), theirs.end()));
    return 0;
}
