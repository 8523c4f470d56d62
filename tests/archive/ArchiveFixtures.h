#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace archivetest {

// A card of recordings with the camera's names and random bytes (no telemetry): fast to make, and
// each file's content is its own. Returns the relative paths of the recordings.
QStringList writeGeneratedCard(const QString &root, int recordings, int bytesEach, quint32 seed = 1);

// The demo card (real MP4s with telemetry), written once per test program into a folder of its own.
QString demoCard();

// Everything the library must hold after a whole backup of card: each recording's bytes at a path
// with its name, its row with the right hash, the index whole, no partial copy. Empty when so.
QString libraryHoldsCard(const QString &card, const QString &library);

QByteArray sha256Hex(const QString &path);

} // namespace archivetest
