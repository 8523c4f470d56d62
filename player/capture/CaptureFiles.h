#pragma once

#include <QString>

// The snapshot of the shown frame lives in a per-user folder (mode 0700) under the temporary
// folder, so that no other user can put a link or a file of their own in its place.

// QDir::tempPath()/torva-<uid>, created 0700 when missing. Empty, with the reason in *error, when
// the folder is not a real folder owned by us with mode 0700 (a link is never followed).
QString privateCaptureFolder(QString *error = nullptr);

// "torva_capture.jpg" inside privateCaptureFolder(); empty when that folder is refused.
QString captureFilePath(QString *error = nullptr);

inline constexpr char captureFileName[] = "torva_capture.jpg";

class TRVMediaPlayer;

// Starts writing the shown frame to captureFilePath() and returns that path; the player's
// snapshotTaken() for it follows. Empty (and logged) when the folder is refused or the player can
// take no frame. The previous snapshot is removed first, so a failed snapshot never passes an
// older frame off as the shown one.
QString startCaptureSnapshot(TRVMediaPlayer &player);
