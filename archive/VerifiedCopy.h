#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <atomic>
#include <functional>

// Copying one file so that the copy is known to be whole: written under a temporary name, flushed
// to the disk, read back and its SHA-256 compared with the bytes read from the source. Only then may
// the caller give it its final name (publishVerified). The two halves (writeCopy, verifyCopy) may
// run on different threads, so that one file is flushed and read back while the next is written.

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

// Where the bytes compared come from after the flush.
enum class ReadBack {
    FromDisk, // the file system reads them from the device, past the page cache (O_DIRECT)
    AfterFlush, // the flushed pages as the page cache holds them: the file system's view, not the disk's
};

// A copy written and its writeback started, not yet flushed nor read back.
class WrittenCopy
{
public:
    WrittenCopy() = default;
    WrittenCopy(WrittenCopy &&other) noexcept;
    WrittenCopy &operator=(WrittenCopy &&other) noexcept;
    WrittenCopy(const WrittenCopy &) = delete;
    WrittenCopy &operator=(const WrittenCopy &) = delete;
    ~WrittenCopy(); // a copy never verified is closed and removed

    CopyOutcome outcome; // Copied when written (sha256 and size of the source)

private:
    friend WrittenCopy writeCopy(
        const QString &, const QString &, mode_t, const std::atomic_bool *, const CopyProgress &);
    friend CopyOutcome verifyCopy(WrittenCopy &&, ReadBack, const std::atomic_bool *);
    int m_fd = -1;
    QByteArray m_target;
    QString m_source;
};

// Reads source once (hashing it as it goes) and writes it to tempTarget (which must not exist) with
// the given mode, starting the writeback as it goes. On failure tempTarget is removed again.
WrittenCopy writeCopy(const QString &source, const QString &tempTarget, mode_t mode,
    const std::atomic_bool *cancel = nullptr, const CopyProgress &progress = {});

// Flushes a written copy to the disk, reads it back and compares. On failure the copy is removed.
CopyOutcome verifyCopy(
    WrittenCopy &&copy, ReadBack readBack = ReadBack::FromDisk, const std::atomic_bool *cancel = nullptr);

// writeCopy and verifyCopy in turn. Writes source to tempTarget (which must not exist) with the given mode.
// On any failure tempTarget is removed again.
CopyOutcome copyVerified(const QString &source, const QString &tempTarget, mode_t mode,
    const std::atomic_bool *cancel = nullptr, const CopyProgress &progress = {},
    ReadBack readBack = ReadBack::FromDisk);

// SHA-256 (hex) of a file's bytes; empty with a message when it cannot be read.
QByteArray sha256OfFile(
    const QString &path, QString *error = nullptr, const std::atomic_bool *cancel = nullptr);

// Gives tempPath the name finalPath unless something already has that name (then false and
// *exists). The folder's entry is flushed.
bool publishVerified(const QString &tempPath, const QString &finalPath, bool *exists, QString *error);

// Flushes a folder's entries (a new or renamed file in it).
bool syncFolder(const QString &folder, QString *error = nullptr);
