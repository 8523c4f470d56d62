#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryDir>

// Short clips made once per test run with ffmpeg.
struct PlayerClips
{
    QString withSound; // 640x360, 3 s, H.264 + AAC
    QString silent; // 320x240, 2 s, H.264 only
    QString broken; // a text file named .mp4
    bool ok = false;

    static const PlayerClips &get();
    static QStringList vlcArgs(); // no sound device needed
};

inline constexpr qint64 withSoundLengthMs = 3000;
inline constexpr qint64 silentLengthMs = 2000;
inline const QSize withSoundSize(640, 360);
inline const QSize silentSize(320, 240);
