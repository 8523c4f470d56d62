#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

// The telemetry track's records exactly as the camera wrote them (111 bytes each), found by the
// same walk as the viewer's reader and ending where it ends (no signature, or the reader's limit).
// None when the file cannot be opened or has no track.
std::optional<QVector<QByteArray>> readTelemetryRecords(const QString &path);

// The boxes of a telemetry track holding records, to be the second child of "moov" at fileOffset,
// in the nesting the reader walks; padding zero bytes end the outer box.
QByteArray telemetryTrackBox(const QVector<QByteArray> &records, quint32 fileOffset, quint32 padding = 0);
// Its size for a number of records, before padding.
quint32 telemetryTrackBoxSize(qsizetype records);
