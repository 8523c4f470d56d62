#include "PlayerClips.h"

#include "TestSupport.h"

#include <QFile>

namespace {

bool makeClip(const QString &path, const QSize &size, int seconds, bool sound)
{
    QStringList args{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(size.width()).arg(size.height())};
    if (sound)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440");
    args << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-c:v") << QStringLiteral("libx264")
         << QStringLiteral("-preset") << QStringLiteral("ultrafast") << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuv420p");
    if (sound)
        args << QStringLiteral("-c:a") << QStringLiteral("aac");
    args << path;
    return testsupport::runProgram(QStringLiteral("ffmpeg"), args) == 0 && QFile::exists(path);
}

} // namespace

const PlayerClips &PlayerClips::get()
{
    static QTemporaryDir dir;
    static const PlayerClips clips = [] {
        PlayerClips c;
        c.withSound = dir.filePath(QStringLiteral("alwa_20240102_030405_F.mp4"));
        c.silent = dir.filePath(QStringLiteral("event_20240102_030500_R.mp4"));
        c.broken = dir.filePath(QStringLiteral("broken.mp4"));
        c.ok = dir.isValid() && makeClip(c.withSound, withSoundSize, 3, true)
            && makeClip(c.silent, silentSize, 2, false);
        testsupport::touchFile(dir.path(), QStringLiteral("broken.mp4"),
                               QByteArrayLiteral("This is not a video, only some text.\n"));
        return c;
    }();
    return clips;
}

QStringList PlayerClips::vlcArgs()
{
    return {QStringLiteral("--aout=dummy")};
}
