#include "CaptureTestClip.h"

#include "TestClips.h"

#include <QTemporaryDir>

const CaptureTestClip &CaptureTestClip::get()
{
    static QTemporaryDir dir;
    static const CaptureTestClip clip = [] {
        CaptureTestClip c;
        c.size = QSize(352, 288);
        c.path = dir.filePath(QStringLiteral("alwa_20240305_101112_F.mp4"));
        c.ok = dir.isValid() && testsupport::makeTestClip(c.path, c.size, 20, 25);
        return c;
    }();
    return clip;
}
