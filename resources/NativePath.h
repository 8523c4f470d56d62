#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names on Linux are bytes, not text: a card written by another system can hold names that
// are not valid UTF-8. Paths travel through the program as QString with every byte that is not
// part of valid UTF-8 kept as a lone surrogate U+DC80..U+DCFF, so that the bytes come back exactly
// when a file is opened. Only the screen sees U+FFFD in their place.

// The path for the given file system bytes.
QString pathFromNative(QByteArrayView bytes);

// The file system bytes of a path made by pathFromNative (or of any plain text).
QByteArray nativePath(const QString &path);

// The path as text to show: kept bytes read as U+FFFD.
QString displayPath(const QString &path);

class QFile;

// Opens file for reading at the path's own bytes (QFile(path) would open the name with U+FFFD).
// False with errno set and file closed when it cannot be opened.
bool openNativeForReading(QFile &file, const QString &path);
