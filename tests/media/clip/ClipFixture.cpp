/*
 * Builds a card of generated recordings for the clip tests and reads finished clips back with
 * ffmpeg and ffprobe. The first call of card() makes each recording of the table and then injects
 * its telemetry, and later calls return the same folder. Tests compare the frame numbers in the
 * pictures and the stamps in the telemetry with what was put in here, so they must leave the card
 * unchanged.
 */
#include "ClipFixture.h"

#include "ClipMaker.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace clipfixture {

namespace {

// The tag goes into the telemetry stamps, so it has to differ between recordings for a sample to
// be traced to its file.
struct Recording
{
    const char *path;
    const char *tag;
    int seconds;
    int width;
    bool audio;
};

// The three front recordings in Normal follow each other without a gap: 08:29:30 plus 10 s is
// 08:29:40, and 10 s more is 08:29:50. The event one covers 08:29:44 to 08:29:48, inside the
// second of them.
const Recording kRecordings[] = {
    { "Normal/alwa_20240517_082930_F.mp4", "a", 10, 320, true },
    { "Normal/alwa_20240517_082940_F.mp4", "b", 10, 320, true },
    { "Normal/alwa_20240517_082950_F.mp4", "c", 6, 480, true }, // the camera changed its picture size
    { "Normal/alwa_20240517_082940_R.mp4", "r", 10, 320, false },
    { "Event/event_20240517_082944_F.mp4", "e", 4, 320, true },
};

QString makeCard()
{
    // Static, so the folder lasts until the program ends; a local one would be deleted on return
    // and the path would lead nowhere.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torva-tests-clip-XXXXXX"));
    const QString root = dir.filePath(QStringLiteral("card"));
    for (const Recording &recording : kRecordings) {
        const QString path = QDir(root).filePath(QLatin1String(recording.path));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ClipOptions options;
        options.durationSeconds = recording.seconds;
        options.width = recording.width;
        // Keeps the picture at 16:9: 320 gives 180 and 480 gives 270.
        options.height = recording.width * 9 / 16;
        options.withAudio = recording.audio;
        options.frameCode = true;
        QString error;
        if (!makeClip(path, options, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        QVector<TelemetrySample> samples;
        // One sample for each second: a recording of 10 s with tag "a" carries a:0 to a:9.
        for (int i = 0; i < recording.seconds; ++i) {
            TelemetrySample sample;
            sample.X = i;
            sample.speed = 10 + i;
            sample.stamp = stamp(recording.tag, i);
            samples.append(sample);
        }
        if (!injectTelemetry(path, samples, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
    }
    return root;
}

} // namespace

QString card()
{
    // A failure is kept as well: later callers get the same empty path without another attempt.
    static const QString root = makeCard();
    return root;
}

qint64 at(int minute, int second, int ms)
{
    // at(29, 35, 500) is 8 * 3600 + 29 * 60 + 35 = 30575 s into the day, plus half a second.
    return (qint64(19860) * 86400 + 8 * 3600 + minute * 60 + second) * 1000 + ms;
}

QByteArray stamp(const char *tag, int index)
{
    return QByteArray(tag) + ':' + QByteArray::number(index);
}

QVector<int> frameCodes(const QString &clip, QString *error)
{
    QProcess ffmpeg;
    // Scaled to one size and to a single gray plane, each picture is 160 * 90 = 14400 bytes
    // whatever the clip's own size.
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip, QStringLiteral("-vf"),
            QStringLiteral("scale=160:90"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
            QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-") });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        *error = QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return {};
    }
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    QVector<int> codes;
    const int size = 160 * 90;
    // An incomplete picture at the end of the output is not counted.
    for (qsizetype at = 0; at + size <= raw.size(); at += size) {
        const auto *picture = reinterpret_cast<const unsigned char *>(raw.constData() + at);
        codes.append(readFrameCode(160, 90, [&](int x, int y) { return int(picture[y * 160 + x]); }));
    }
    return codes;
}

int probedFrames(const QString &clip)
{
    QString out;
    testsupport::runProgram(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
            QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), clip },
        &out);
    bool ok = false;
    const int frames = out.trimmed().toInt(&ok);
    // -1 can match no expected count, so output that is not a number fails the test.
    return ok ? frames : -1;
}

} // namespace clipfixture
