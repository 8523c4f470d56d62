#pragma once

#include <QString>
#include <QStringList>

// Short H.264 MP4 clips made with ffmpeg, for the demo card and for tests: a moving test picture with
// text lines drawn on it, optionally a sine tone (AAC). "moov" is written before "mdat" (faststart).
struct ClipOptions
{
    double durationSeconds = 5.0;
    int width = 640;
    int height = 360;
    int fps = 30;
    bool withAudio = false;
    int toneHz = 440;
    QStringList overlayLines; // drawn top left, one per line, as they stand
};

// Writes the clip to path (overwriting it); false with a message in *error on failure.
bool makeClip(const QString &path, const ClipOptions &options, QString *error = nullptr);

// Font file for the drawn text, empty when none was found (ffmpeg then uses its default).
QString clipFontFile();
