/*
 * Makes the player tests' clips on the first call to get() and hands out the same set afterwards.
 * They live in a static temporary folder that is removed at exit.
 */
#include "PlayerClips.h"

#include "TestClips.h"
#include "TestSupport.h"

namespace {

bool makeClip(const QString &path, const QSize &size, int seconds, bool sound)
{
    return testsupport::makeTestClip(path, size, seconds, 30, sound);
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
        // A failed step skips the later clips and leaves ok false, which the fixtures assert on.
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
    return { QStringLiteral("--aout=dummy") };
}
