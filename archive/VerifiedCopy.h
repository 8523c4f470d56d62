#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <functional>

// Copying one file so that the copy is known to be whole: written under a temporary name, flushed
// to the disk, dropped from the cache and read back, its SHA-256 compared with the bytes read from
// the source. Only then may the caller give it its final name (publishVerified).

// Bytes done so far, for progress; called from the copying thread.
using CopyProgress = std::function<void(qint64 bytes)>;

struct CopyOutcome
{
    enum class Status {
        Copied,
        SourceFailed, // the source could not be read (card pulled, unreadable sector)
        TargetFailed, // the library could not be written
        NoSpace, // the library's disk is full
        Mismatch, // the copy read back differs from what was read
        Cancelled,
    };
    Status status = Status::TargetFailed;
    QByteArray sha256; // hex, of the source's bytes (Copied)
    qint64 size = 0;
    QString message; // plain English with the reason
    bool ok() const { return status == Status::Copied; }
};

// Writes source to tempTarget (which must not exist) with the given mode. On any failure
// tempTarget is removed again.
CopyOutcome copyVerified(const QString &source, const QString &tempTarget, mode_t mode,
    const std::atomic_bool *cancel = nullptr, const CopyProgress &progress = {});

// SHA-256 (hex) of a file's bytes; empty with a message when it cannot be read.
QByteArray sha256OfFile(
    const QString &path, QString *error = nullptr, const std::atomic_bool *cancel = nullptr);

// Gives tempPath the name finalPath unless something already has that name (then false and
// *exists). The folder's entry is flushed.
bool publishVerified(const QString &tempPath, const QString &finalPath, bool *exists, QString *error);

// Flushes a folder's entries (a new or renamed file in it).
bool syncFolder(const QString &folder, QString *error = nullptr);
