#pragma once

#include <QSize>
#include <QString>

namespace testsupport {

// Writes a short H.264 test picture (ffmpeg's testsrc2) of size at fps to path, with a 440 Hz AAC
// tone when sound is set. False when ffmpeg is missing or fails.
bool makeTestClip(const QString &path, const QSize &size, double seconds, int fps = 30, bool sound = false);

} // namespace testsupport
