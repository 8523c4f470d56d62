#pragma once

#include "WorkProgress.h"

#include <QByteArray>
#include <QString>

// The SHA-256 of a file as lower-case hex, read in pieces (never held whole); empty with the reason
// in *error when it cannot be read or the work was cancelled.
QByteArray fileSha256(const QString &path, QString *error, const WorkProgress *progress = nullptr);
