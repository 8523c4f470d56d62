#pragma once

#include "VerifiedCopy.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct BackupRequest
{
    QString source; // the card's root (or a folder copied from it)
    QString library; // made when missing
    bool rehash = false; // read and compare everything, even what the index already holds
    ReadBack readBack = ReadBack::FromDisk;
};

struct BackupProgress
{
    int filesDone = 0;
    int filesTotal = 0;
    qint64 bytesDone = 0;
    qint64 bytesTotal = 0; // of the files that need copying
    QString current; // relative path on the card
};

struct BackupOutcome
{
    enum class Status {
        Done, // every file copied and verified (or already in the library)
        Incomplete, // some files were not copied: notCopied says which and why
        Cancelled,
        Refused, // bad source or library: nothing was done
    };
    Status status = Status::Refused;
    int copied = 0; // new files in the library, verified
    int skipped = 0; // already there by name, size and time
    int verified = 0; // with rehash: read again and found equal
    int keptBeside = 0; // a name that was there with other content: the copy went beside it
    QStringList notCopied; // "path: reason"
    QString message; // for Refused, and the reason a run stopped early
    bool badArguments = false; // Refused for the source or library given, not for what happened
    QString backupFolder; // relative, where the settings and drive records went; empty if none
    bool ok() const { return status == Status::Done; }
};

using BackupProgressHandler = std::function<void(const BackupProgress &)>;

// Copies the card's recordings, drive-record files and config.bin into the library, each verified
// before it gets its final name, and indexes them. What was verified stays and is indexed whatever
// stops the run, so the next backup goes on from there. Runs on the calling thread.
BackupOutcome backupCard(const BackupRequest &request, const std::atomic_bool *cancel = nullptr,
    const BackupProgressHandler &progress = {});

// How many recordings on the card the library does not hold (by name, size and time): all of them
// when there is no library yet; -1 when its index cannot be read.
int recordingsNotInLibrary(const QString &cardRoot, const QString &library);
