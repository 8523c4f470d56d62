/*
 * Builds one ffmpeg command line from synthetic picture and tone sources, runs it and reports
 * whether a clip came out.
 */
#include "TestClips.h"

#include "TestSupport.h"

#include <QFile>
#include <QStringList>

namespace testsupport {

bool makeTestClip(const QString &path, const QSize &size, double seconds, int fps, bool sound)
{
    QStringList args { QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(fps) };
    if (sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440");
    // The generated sources have no end of their own, so -t after the inputs bounds the output,
    // sound included.
    args << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-c:v")
         << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (sound)
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << path;
    // A missing ffmpeg gives a negative code from runProgram, so it fails here as well.
    return runProgram(QStringLiteral("ffmpeg"), args) == 0 && QFile::exists(path);
}

} // namespace testsupport
