#pragma once

#include "ClipWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The manifest clip.json: what the clip was cut from (each source's path relative to the source
// folder, size, SHA-256, the range used in times and frame numbers), each clip file's SHA-256,
// duration and frame count, the program and version, and the zone the camera's clock is taken in.
struct ClipManifestInfo
{
    QString program;
    QString sourceFolder;
    qint64 fromMs = 0;
    qint64 toMs = 0;
    QString zone;
    QStringList relativePaths; // one per ClipResult::sources entry
};

QByteArray clipManifestJson(const ClipResult &result, const ClipManifestInfo &info);

// "UTC+09:00 (time_gmt of /card/config.bin)", or the computer's zone, for a recording.
QString cameraZoneText(const QString &recordingPath);

// Writes bytes to an existing path (its own bytes), synced; false with the reason.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error);

struct ClipVerifyResult
{
    enum class Status { Intact, Changed, NoManifest };
    Status status = Status::NoManifest;
    QStringList lines; // "ok NAME", "CHANGED NAME: ...", "MISSING NAME"
    QString message; // why there is no usable manifest
};

// Re-hashes every clip file clip.json in folder names.
ClipVerifyResult verifyClip(const QString &folder, const WorkProgress *progress = nullptr);
