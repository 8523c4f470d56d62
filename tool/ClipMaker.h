#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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
    // What moves underneath: ffmpeg's moving test picture, or colour bars with a moving
    // checkerboard (for a second camera that must look unlike the first).
    enum class Picture { TestPicture, ColourBars } picture = Picture::TestPicture;
    // Draws the frame number into every picture as a strip of kFrameCodeBits black and white
    // blocks across the top sixth (bit 0 leftmost), readable back with readFrameCode().
    bool frameCode = false;
};

inline constexpr int kFrameCodeBits = 10;

// The frame number drawn by ClipOptions::frameCode into a picture of width x height (any size it
// was scaled to), read through grayAt(x, y) (0..255); -1 for a picture too small for the strip.
int readFrameCode(int width, int height, const std::function<int(int x, int y)> &grayAt);

// Writes the clip to path (overwriting it); false with a message in *error on failure.
bool makeClip(const QString &path, const ClipOptions &options, QString *error = nullptr);

// Font file for the drawn text, empty when none was found (ffmpeg then uses its default).
QString clipFontFile();
