#pragma once

#include "TelemetrySample.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// Writes telemetry tracks that TRVBlackBoxData reads: for test files and the demo card.

// One 111-byte record. Values that do not fit their field are clamped to it.
QByteArray formatTelemetryRecord(const TelemetrySample &sample);

// The boxes the reader walks, records included, as one box to be placed as the second child of
// "moov" at fileOffset. The record table ends with an entry of offset 0.
struct TelemetryLayout
{
    QByteArray bytes;
    QVector<quint32> recordOffsets; // file offsets of the records
    quint32 tableOffset = 0; // file offset of the sample table box
};
TelemetryLayout telemetryBoxes(const QVector<TelemetrySample> &samples, quint32 fileOffset);
// The same for records kept as they were written (111 bytes each, e.g. found in a damaged file or
// copied into a clip); padding zero bytes close the outer box (room the movie header keeps).
TelemetryLayout telemetryBoxes(const QVector<QByteArray> &records, quint32 fileOffset, quint32 padding = 0);

// A small file made from scratch: "ftyp" (brand "isom"), "moov" with "mvhd" and the telemetry.
TelemetryLayout telemetryFile(const QVector<TelemetrySample> &samples);
bool writeTelemetryFile(
    const QString &path, const QVector<TelemetrySample> &samples, QString *error = nullptr);

// Puts the telemetry into an MP4 whose "moov" follows "ftyp" (ffmpeg -movflags +faststart), and moves
// the chunk offsets of its tracks by the inserted size so that it still plays.
bool injectTelemetry(
    const QString &mp4Path, const QVector<TelemetrySample> &samples, QString *error = nullptr);
