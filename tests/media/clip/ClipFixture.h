#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A small card made once per test program: front recordings with a frame number drawn into every
// picture, sound and a telemetry track whose records name their file and index, one of another
// picture size, a rear channel that starts later and an event recording over the always ones.
namespace clipfixture {

// Folder of the card; empty with a failed test when it cannot be made.
QString card();

// Milliseconds of the camera's clock for 2024-05-17 08:mm:ss.
qint64 at(int minute, int second, int ms = 0);

// The frame numbers drawn into the clip's pictures, in display order (decoded by ffmpeg).
QVector<int> frameCodes(const QString &clip, QString *error);
// Frame count by ffprobe -count_frames.
int probedFrames(const QString &clip);

// The stamp of each telemetry record: "<file tag>:<index>".
QByteArray stamp(const char *tag, int index);

} // namespace clipfixture
