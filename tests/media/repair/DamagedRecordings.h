#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Recordings in the camera's layout made with ffmpeg and the demo card's writer, and the ways power
// loss leaves them: cut anywhere, the index missing, zeroed or listing half the frames, or written
// as the camera writes while it records (media data with telemetry records, no index at all).
namespace damaged {

struct Sample
{
    qint64 offset = 0;
    qint64 size = 0;
    bool video = false;
};

// A healthy recording's samples in file order (by its index, read with libavformat).
QVector<Sample> samplesOf(const QString &path);

// The frame codes of the decoded pictures in display order; -1 for a picture without one.
QVector<int> frameCodes(const QString &path);
qint64 audioPackets(const QString &path);
// Stream lengths in seconds: video, audio (0 without).
QPair<double, double> streamSeconds(const QString &path);

struct Box
{
    qint64 offset = 0;
    qint64 size = 0;
};
// A top-level box ("moov", "mdat") or a box below "moov" by its path ("moov/tvtk/tvtr/tvnf/tvtb").
Box findBox(const QByteArray &file, const QByteArray &path);

// The file as the camera leaves it when power fails before it writes the index: "ftyp", then "mdat"
// holding the samples in their order with one telemetry record before each second's first frame.
// recordOffsets gets where the records lie; sampleEnds where each video sample ends.
QByteArray writtenWhileRecording(const QByteArray &healthy, const QVector<Sample> &samples, int fps,
    const QVector<QByteArray> &records, bool mdatSizeZero, QVector<qint64> *videoEnds = nullptr);

// The healthy file with its video track's sample and chunk lists cut to half their entries.
QByteArray halfIndexed(const QByteArray &healthy);

bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

} // namespace damaged
