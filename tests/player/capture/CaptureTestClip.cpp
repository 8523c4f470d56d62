#include "CaptureTestClip.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

const CaptureTestClip &CaptureTestClip::get()
{
    static QTemporaryDir dir;
    static const CaptureTestClip clip = [] {
        CaptureTestClip c;
        c.size = QSize(352, 288);
        c.path = dir.filePath(QStringLiteral("alwa_20240305_101112_F.mp4"));
        const QStringList args{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc2=size=352x288:rate=25"), QStringLiteral("-t"),
                               QStringLiteral("20"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                               QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                               QStringLiteral("yuv420p"), c.path};
        c.ok = dir.isValid() && testsupport::runProgram(QStringLiteral("ffmpeg"), args) == 0 && QFile::exists(c.path);
        return c;
    }();
    return clip;
}
