/*
 * Builds an ffmpeg command line for a synthetic test clip, runs it and waits for the end; it also
 * reads back the frame number that such a clip can carry in its picture. makeClip checks the
 * options, creates a temporary folder for the overlay texts and passes both to ffmpegArguments,
 * which joins the picture source, the optional tone, the filter chain and the encoder settings.
 * The strip drawn by videoFilter and the sampling in readFrameCode share kFrameCodeBits and the
 * top sixth of the picture, so the two must change together.
 */
#include "ClipMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Escapes a value for an ffmpeg filter option: first the option level, then the graph level.
QString escapeFilterValue(const QString &value)
{
    // The order matters because ffmpeg unescapes the graph level first. "a:b" becomes "a\:b" here
    // and "a\\:b" in the second pass, which doubles the backslash so that one is left for the
    // option level.
    QString option;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(':'))
            option += QLatin1Char('\\');
        option += c;
    }
    QString graph;
    for (const QChar c : option) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char(',') || c == QLatin1Char(';')
            || c == QLatin1Char('[') || c == QLatin1Char(']'))
            graph += QLatin1Char('\\');
        graph += c;
    }
    return graph;
}

// Text comes from files so that no character of it can reach the filter syntax.
QString videoFilter(const ClipOptions &options, const QString &textFolder)
{
    QStringList filters;
    const QString font = clipFontFile();
    // A picture 360 high gives 360 / 14 = 25; below 168 the size stays at 12 so that the text
    // remains readable.
    const int fontSize = qMax(12, options.height / 14);
    for (int i = 0; i < options.overlayLines.size(); ++i) {
        const QString textFile = QDir(textFolder).filePath(QStringLiteral("line%1.txt").arg(i));
        QFile file(textFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(options.overlayLines.at(i).toUtf8());
        // expansion=none keeps percent signs in the text literal. Lines are one font size plus 16
        // pixels apart, which leaves room for the 6 pixel box border: at size 25 they start at y =
        // 16, 57 and 98.
        QString filter = QStringLiteral("drawtext=expansion=none:textfile=%1:fontsize=%2:fontcolor=white"
                                        ":box=1:boxcolor=black@0.6:boxborderw=6:x=16:y=%3")
                             .arg(escapeFilterValue(textFile))
                             .arg(fontSize)
                             .arg(16 + i * (fontSize + 16));
        if (!font.isEmpty())
            filter += QStringLiteral(":fontfile=") + escapeFilterValue(font);
        filters << filter;
    }
    // Fixes 8-bit 4:2:0 before the strip is drawn, so that the luma values 235 and 16 below mean
    // white and black. The strip comes last and so covers any text in the top sixth.
    filters << QStringLiteral("format=yuv420p");
    if (options.frameCode) {
        // Block i of the strip is white when bit i of the frame number is set; grey chroma
        // keeps the blocks plain black and white.
        filters << QStringLiteral("geq=lum='if(lt(Y,H/6),if(bitand(N,pow(2,floor(X*%1/W))),235,16),lum(X,Y))'"
                                  ":cb='if(lt(Y,H/6),128,cb(X,Y))':cr='if(lt(Y,H/6),128,cr(X,Y))'")
                       .arg(kFrameCodeBits);
    }
    return filters.join(QLatin1Char(','));
}

// The duration is part of the source's own options, so the input ends by itself and the command
// needs no separate length limit.
QString pictureSource(const ClipOptions &options, const QString &duration)
{
    const QString size = QStringLiteral("size=%1x%2:rate=%3:duration=%4")
                             .arg(options.width)
                             .arg(options.height)
                             .arg(options.fps)
                             .arg(duration);
    if (options.picture == ClipOptions::Picture::ColourBars) {
        // Bars behind a grid with a block sliding across: plainly another camera, still visibly
        // moving, and cheap to draw (a per-pixel expression made the demo card take a minute).
        return QStringLiteral(
            "smptehdbars=%1,drawgrid=w=48:h=48:t=2:c=black@0.5,"
            "drawbox=x='mod(t*160,iw+100)-100':y='ih/2-50':w=100:h=100:color=white@0.7:t=fill")
            .arg(size);
    }
    return QStringLiteral("testsrc2=") + size;
}

QStringList ffmpegArguments(const QString &path, const ClipOptions &options, const QString &textFolder)
{
    // Three decimals with a point, whatever the locale. The same text goes to picture and tone so
    // that both end together.
    const QString duration = QString::number(options.durationSeconds, 'f', 3);
    // The arguments are a list and pass through no shell, so spaces and quotes in the path need no
    // escaping. With the log level at error, what ffmpeg prints is fit for makeClip's message.
    QStringList args { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"), pictureSource(options, duration) };
    if (options.withAudio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                    .arg(options.toneHz)
                    .arg(duration);
    }
    // With -g equal to the frame rate, keyframes are at most one second apart.
    args << QStringLiteral("-vf") << videoFilter(options, textFolder) << QStringLiteral("-c:v")
         << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("veryfast")
         << QStringLiteral("-threads") << QStringLiteral("2") << QStringLiteral("-g")
         << QString::number(options.fps)
         // No B-frames, as a camera's low-delay encoder writes: libVLC lands a seek at rest up to
         // four pictures early in a stream with them.
         << QStringLiteral("-bf") << QStringLiteral("0");
    if (options.withAudio)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
             << QStringLiteral("64k");
    args << QStringLiteral("-map_metadata") << QStringLiteral("-1") << QStringLiteral("-movflags")
         << QStringLiteral("+faststart") << QStringLiteral("-f") << QStringLiteral("mp4") << path;
    return args;
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

QString clipFontFile()
{
    // The static runs the search once per process and keeps its result, an empty one too. fc-match
    // answers with the closest font when the wanted one is missing, so the test is whether the
    // file exists, not which font it is.
    static const QString font = [] {
        QProcess match;
        match.start(QStringLiteral("fc-match"),
            { QStringLiteral("--format=%{file}"), QStringLiteral("DejaVu Sans") });
        if (match.waitForFinished(5000) && match.exitCode() == 0) {
            const QString file = QString::fromLocal8Bit(match.readAllStandardOutput()).trimmed();
            if (QFileInfo(file).isFile())
                return file;
        }
        const QString fallback = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return QFileInfo(fallback).isFile() ? fallback : QString();
    }();
    return font;
}

int readFrameCode(int width, int height, const std::function<int(int x, int y)> &grayAt)
{
    // Must match the strip's height in videoFilter. A height under 12 or a width under 20 leaves
    // less than two pixels for the strip or a block, and such a picture is given up.
    const int band = height / 6;
    if (band < 2 || width < 2 * kFrameCodeBits)
        return -1;
    int code = 0;
    for (int bit = 0; bit < kFrameCodeBits; ++bit) {
        // Samples the middle of each block, where scaling and compression blur least: at width 640
        // bit 0 is read at x = 32 and bit 9 at x = 608. Frame 5 has blocks 0 and 2 white and gives
        // 1 + 4. Ten bits count to 1023, so frame 1024 reads as 0 again.
        const int x = int((bit + 0.5) * width / kFrameCodeBits);
        if (grayAt(x, band / 2) > 128)
            code |= 1 << bit;
    }
    return code;
}

bool makeClip(const QString &path, const ClipOptions &options, QString *error)
{
    if (options.durationSeconds <= 0 || options.width < 16 || options.height < 16 || options.fps < 1)
        return fail(error, QStringLiteral("invalid clip options"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return fail(error, QStringLiteral("ffmpeg not found"));
    // Must live until ffmpeg has ended: the destructor removes the folder with the text files that
    // the filters read.
    QTemporaryDir textFolder;
    if (!textFolder.isValid())
        return fail(error, textFolder.errorString());

    QProcess process;
    // Joins stderr to stdout so that the single readAll() below gets ffmpeg's error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, ffmpegArguments(path, options, textFolder.path()));
    // One minute plus five seconds for each second of the clip: a clip of 5 s may take 85000 ms.
    const int timeoutMs = 60000 + int(options.durationSeconds * 5000);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to go before the QProcess and the text folder are
        // destroyed.
        process.waitForFinished();
        return fail(error, QStringLiteral("ffmpeg did not finish: ") + path);
    }
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return fail(error,
            QStringLiteral("ffmpeg failed for %1: %2")
                .arg(path, QString::fromLocal8Bit(process.readAll()).trimmed()));
    }
    return true;
}
