#pragma once

#include <QString>

// The snapshot of the shown frame lives in a per-user folder (mode 0700) under the temporary
// folder, so that no other user can put a link or a file of their own in its place.

// QDir::tempPath()/torva-<uid>, created 0700 when missing. Empty, with the reason in *error, when
// the folder is not a real folder owned by us with mode 0700 (a link is never followed).
QString privateCaptureFolder(QString *error = nullptr);

// A new empty file of its own in privateCaptureFolder(), named "torva_capture-XXXXXX.jpg" with a
// unique part, so that captures of two viewers of one user never share a file. Empty, with the
// reason in *error, when the folder is refused or the file cannot be made. The caller removes it.
QString newCaptureFile(QString *error = nullptr);

// The name a snapshot is known by outside the folder (the print job's title).
inline constexpr char captureFileName[] = "torva_capture.jpg";

class TRVMediaPlayer;

// Starts writing the shown frame to a newCaptureFile() and returns its path; the player's
// snapshotTaken() for it follows. Empty (and logged, nothing left behind) when the folder is
// refused or the player can take no frame.
QString startCaptureSnapshot(TRVMediaPlayer &player);

// Removes a snapshot file once it has served; an empty path does nothing.
void removeCaptureFile(const QString &path);
