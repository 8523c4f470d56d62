#pragma once

#include "RecordingFacts.h"
#include "TRVMedia.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <atomic>
#include <optional>

// One recording of the library as the index keeps it.
struct LibraryRecording
{
    qint64 id = 0;
    QString path; // relative to the library folder
    QString name; // the file name as on the card
    int channel = 2; // TRVMediaDirection
    int mode = 0; // TRVMedia::Division
    std::optional<qint64> start; // camera clock, seconds since 1970 read as UTC
    double lengthSeconds = -1;
    qint64 size = 0;
    qint64 mtimeMs = 0; // of the card's file, given to the copy too
    QByteArray sha256; // hex
    QString cardName; // the source card's volume name and serial, when known
    QString cardSerial;
    QString sourcePath; // relative to the card's root
    qint64 backupTimeMs = 0;
    bool damaged = false;
    int impactCount = 0;
    qint64 driveId = 0;
};

struct LibraryFilter
{
    std::optional<QDate> from; // by the camera's clock, both days included
    std::optional<QDate> to;
    bool impactsOnly = false;
};

struct LibraryImpact
{
    qint64 recordingId = 0;
    double seconds = 0;
    double peakG = 0;
};

// A drive that passed near a place, and when.
struct DrivePass
{
    qint64 driveId = 0;
    int channel = 2;
    std::optional<qint64> driveStart;
    QString recordingPath; // absolute: the recording that holds the moment
    double secondsIntoRecording = 0;
    qint64 momentSecond = 0; // camera clock
    double meters = 0;
};

struct LibraryBackupRecord
{
    qint64 startedMs = 0;
    qint64 finishedMs = 0; // 0 while running or when it did not end
    QString cardName;
    QString cardSerial;
    QString source;
    QString folder; // relative: where its settings and drive records went
    int copied = 0;
    int skipped = 0;
    int failed = 0;
};

// The library's index, library.sqlite in the library folder: recordings, drives, impacts and each
// drive's reduced track, written in transactions in WAL mode so that a kill at any moment leaves
// either the old or the new state. One object per thread (it owns a database connection).
class TRVLibraryIndex
{
public:
    explicit TRVLibraryIndex(const QString &libraryFolder);
    ~TRVLibraryIndex();
    TRVLibraryIndex(const TRVLibraryIndex &) = delete;
    TRVLibraryIndex &operator=(const TRVLibraryIndex &) = delete;

    // Opens (or creates) the index. An index that is not a whole database is set aside
    // ("library.sqlite.damaged-…") and a new one begins; needsReindex() then says so.
    bool open(QString *error);
    bool isOpen() const;
    // The index was created now or set aside: its rows must come from the files.
    bool needsReindex() const { return m_needsReindex; }
    QString libraryFolder() const { return m_folder; }
    QString absolutePath(const QString &relativePath) const;

    // Adds (or replaces, by path) a recording with its impacts, in one transaction. Marks the
    // drives for a rebuild in the same transaction.
    bool putRecording(LibraryRecording recording, const RecordingFacts &facts, QString *error);
    bool removeRecording(const QString &relativePath, QString *error);

    QVector<LibraryRecording> recordings(const LibraryFilter &filter = {}) const;
    // The same with only what the list shows (id, path, name, mode, channel, start, impacts, damaged): a
    // library of 100,000 recordings lists at once.
    QVector<LibraryRecording> listRecordings(const LibraryFilter &filter = {}) const;
    std::optional<LibraryRecording> recordingAt(const QString &relativePath) const;
    qint64 recordingCount() const;
    QVector<LibraryImpact> impactsOf(qint64 recordingId) const;

    // The recordings in library order as the main window's list takes them.
    QVector<TRVMediaPtr> medias(const LibraryFilter &filter = {}) const;

    // Card files already backed up, by "name|size|mtime" (any card) and the serial they came with.
    QHash<QString, QStringList> knownCardFiles() const;
    static QString cardFileKey(const QString &name, qint64 size, qint64 mtimeMs);

    // Regroups every recording into drives and writes the drives' reduced tracks.
    bool rebuildDrives(QString *error);
    bool drivesStale() const;

    // Drives whose track passes within radius of the point, the nearest pass of each, nearest first.
    QVector<DrivePass> drivesNear(double latitude, double longitude, double radiusMeters) const;
    bool driveHoldsImpact(qint64 driveId) const;

    qint64 beginBackup(const LibraryBackupRecord &record, QString *error);
    bool finishBackup(qint64 id, const LibraryBackupRecord &record, QString *error);
    QVector<LibraryBackupRecord> backups() const;

    // "ok" when SQLite finds the file whole.
    QString integrityCheck() const;

private:
    bool createSchema(QString *error);
    bool setState(const QString &key, qint64 value, QString *error);

    QString m_folder;
    QString m_connection;
    bool m_needsReindex = false;
};

// Brings a library's index in line with its files: recordings added by hand are hashed and indexed,
// rows whose file has gone are dropped, changed files added by hand read again (a changed copy from
// a card is left to a backup with rehash); then the drives are rebuilt when anything changed. False with a
// message when the index cannot be written.
struct ReindexOutcome
{
    int added = 0;
    int removed = 0;
    int changed = 0;
    bool ok = true;
    QString message;
};
ReindexOutcome reindexLibrary(TRVLibraryIndex &index, const std::atomic_bool *cancel = nullptr);
