#pragma once

#include <QSize>
#include <QString>

// One short H.264 clip made with ffmpeg for the whole test run.
struct CaptureTestClip
{
    QString path;
    QSize size;
    bool ok = false;

    static const CaptureTestClip &get();
};
