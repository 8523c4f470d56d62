/*
 * Copies a card's files into the library so that a file gets its final name only after its copy
 * was verified. backupCard() builds one BackupRun, whose run() checks both folders, takes the
 * library's lock, brings the index up to date, then walks the card and splits its recordings into
 * held, to rehash and to copy. Copies are written under a partial name, then published and, for
 * recordings, indexed. Results gather in one shared BackupOutcome, and a Step says after each file
 * whether the run goes on. recordingsNotInLibrary() puts the same question to the index without
 * copying.
 */
#include "TRVCardBackup.h"

#include "CardIdentity.h"
#include "DriveGrouping.h"
#include "LibraryLayout.h"
#include "RecordingFacts.h"
#include "TRVLibraryIndex.h"
#include "VerifiedCopy.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kRecordingMode = 0644;
// config.bin holds the camera's Wi-Fi password.
constexpr mode_t kPrivateMode = 0600;
// Recordings flushed and read back on worker threads while the next one is written: enough to keep
// the disk busy, few enough that only a few files wait in the page cache.
constexpr std::size_t kVerifyingAtOnce = 3;

// Compares text only, so both paths must be canonical. The added slash keeps /media/card2 from
// counting as inside /media/card.
bool isInside(const QString &inner, const QString &outer)
{
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

// Partial copies left by a run that was killed; they never had a final name.
void removePartialCopies(const QString &library)
{
    QDirIterator it(library, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isPartialPath(path))
            QFile::remove(path);
    }
}

bool setModificationTime(const QString &path, qint64 mtimeMs)
{
    // The access time stays as it is (UTIME_OMIT). A time of 1715934570123 ms becomes 1715934570 s
    // and 123000000 ns.
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = mtimeMs / 1000;
    times[1].tv_nsec = (mtimeMs % 1000) * 1000000;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Holds an exclusive flock on a file in the library for as long as the object lives. The lock goes
// with the open descriptor, so the kernel drops it even when the process is killed, and a lock
// file left on the disk blocks nobody.
class BackupLock
{
public:
    explicit BackupLock(const QString &library)
    {
        // O_CLOEXEC keeps a started program from inheriting the descriptor, and the lock with it.
        // LOCK_NB makes a second backup fail at once instead of waiting for the first.
        m_fd = ::open(QFile::encodeName(library + QStringLiteral("/.torva-backup.lock")).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~BackupLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// The state of one backup; run() is meant for one call, since counters and messages add up in the
// members. The verifying threads get no access to these members, just their own written copy, the
// read-back setting and the cancel flag, so the index and the counters are used without a lock.
class BackupRun
{
public:
    BackupRun(
        const BackupRequest &request, const std::atomic_bool *cancel, const BackupProgressHandler &progress)
        : m_request(request)
        , m_cancel(cancel)
        , m_progressHandler(progress)
    { }
    BackupOutcome run();

private:
    // Next goes on with the following file, even when this one failed. Stop is for causes that
    // would hit the later files too: cancelled, disk full, card gone, or an index that cannot be
    // written.
    enum class Step { Next, Stop };
    struct Verifying
    {
        // Points into the CardFiles that run() holds, which outlives the queue.
        const FoundFile *file;
        QString partial;
        // A future made by std::async waits for its thread when destroyed, so leaving early would
        // still block until the verification ends.
        std::future<CopyOutcome> result;
    };
    bool copyRecordings(const QVector<const FoundFile *> &toCopy);
    bool startRecording(const FoundFile &file, std::deque<Verifying> *verifying);
    Step settleRecording(Verifying &&verifying);
    Step copyRecording(const FoundFile &file);
    Step rehashRecording(const FoundFile &file, const LibraryRecording &row, bool *done);
    Step publishRecording(
        const FoundFile &file, const CopyOutcome &copy, const QString &partial, int firstCopy);
    Step copyKeptFile(const FoundFile &file, mode_t mode);
    Step failure(const FoundFile &file, const CopyOutcome &copy);
    bool indexRecording(const FoundFile &file, const QString &relative, const QByteArray &sha);
    bool cancelled() const { return m_cancel && m_cancel->load(); }
    void report(const QString &current, qint64 extraBytes = 0)
    {
        // The extra bytes go only into the copy handed out. With 100 MB done and 30 MB of the
        // current file written the handler sees 130 MB, while m_progress stays at 100 MB and the
        // next call does not count the 30 twice.
        if (!m_progressHandler)
            return;
        m_progress.current = current;
        BackupProgress p = m_progress;
        p.bytesDone += extraBytes;
        m_progressHandler(p);
    }
    QString absolute(const QString &relative) const { return m_library + QLatin1Char('/') + relative; }

    BackupRequest m_request;
    const std::atomic_bool *m_cancel;
    BackupProgressHandler m_progressHandler;
    BackupProgress m_progress;
    BackupOutcome m_outcome;
    // Both are absolute and cleaned by run() before anything else. The source also goes into the
    // backup's record, where copyKeptFile() of a later run compares it.
    QString m_source;
    QString m_library;
    CardIdentity m_card;
    // Made only once the lock is held.
    std::unique_ptr<TRVLibraryIndex> m_index;
    // One moment serves the whole run: as a date it names the Backup folder, as milliseconds below
    // it marks the backup's record and each recording's row.
    QDateTime m_started;
    qint64 m_backupTime = 0;
};

BackupOutcome BackupRun::run()
{
    m_source = QDir::cleanPath(QDir(m_request.source).absolutePath());
    m_library = QDir::cleanPath(QDir(m_request.library).absolutePath());
    const QFileInfo sourceInfo(m_source);
    // badArguments is set where the given folders themselves are at fault. A library folder that
    // cannot be made, a lock held elsewhere or an index that does not open leave just a message.
    if (!sourceInfo.isDir()) {
        m_outcome.message = QStringLiteral("%1 is not a folder").arg(m_request.source);
        m_outcome.badArguments = true;
        return m_outcome;
    }
    const QFileInfo libraryInfo(m_library);
    if (libraryInfo.exists() && !libraryInfo.isDir()) {
        m_outcome.message = QStringLiteral("%1 is not a folder").arg(m_request.library);
        m_outcome.badArguments = true;
        return m_outcome;
    }
    if (!libraryInfo.exists() && !QDir().mkpath(m_library)) {
        m_outcome.message = QStringLiteral("cannot make the library folder %1").arg(m_request.library);
        return m_outcome;
    }
    // Links could hide that one folder lies in the other, so the real paths are compared. This has
    // to follow mkpath(), because canonicalFilePath() is empty for a path that does not exist.
    const QString canonicalSource = sourceInfo.canonicalFilePath();
    const QString canonicalLibrary = QFileInfo(m_library).canonicalFilePath();
    if (isInside(canonicalLibrary, canonicalSource) || isInside(canonicalSource, canonicalLibrary)) {
        m_outcome.message
            = QStringLiteral("the library must not be inside the card, nor the card inside the library");
        m_outcome.badArguments = true;
        return m_outcome;
    }
    // Taken before the index is opened and the partial copies are removed; without it this run
    // could delete files another run is still writing. It is held until run() returns.
    const BackupLock lock(m_library);
    if (!lock.held()) {
        m_outcome.message = QStringLiteral("another backup into %1 is running").arg(m_request.library);
        return m_outcome;
    }

    m_index = std::make_unique<TRVLibraryIndex>(m_library);
    QString error;
    if (!m_index->open(&error)) {
        m_outcome.message = error;
        return m_outcome;
    }
    removePartialCopies(m_library);
    // Files added by hand, or a run killed between a copy and its row: the index catches up first.
    const ReindexOutcome reindexed = reindexLibrary(*m_index, m_cancel);
    if (!reindexed.ok) {
        m_outcome.message = reindexed.message;
        return m_outcome;
    }

    m_started = QDateTime::currentDateTime();
    m_backupTime = m_started.toMSecsSinceEpoch();
    m_card = cardIdentityOf(m_source);
    const CardFiles files = walkCard(m_source);
    // Read after the reindex, so that files it has just added count as known.
    const QHash<QString, QStringList> known = m_index->knownCardFiles();

    QVector<const FoundFile *> toCopy;
    QVector<const FoundFile *> toRehash;
    for (const FoundFile &file : files.recordings) {
        const QString key
            = TRVLibraryIndex::cardFileKey(QFileInfo(file.relativePath).fileName(), file.size, file.mtimeMs);
        const auto serials = known.constFind(key);
        // Two cards can hold files of the same name, size and time, so the serial has a say too: a
        // key known only from card A is copied again from card B. A missing serial, on this card
        // or in a row, counts as a match.
        const bool held = serials != known.constEnd()
            && (m_card.serial.isEmpty() || serials->contains(m_card.serial) || serials->contains(QString()));
        if (!held) {
            toCopy << &file;
            m_progress.bytesTotal += file.size;
        } else if (m_request.rehash) {
            toRehash << &file;
            // A rehash reads the card's file and then the library's copy, so a 2 GB recording
            // counts as 4 GB.
            m_progress.bytesTotal += 2 * file.size;
        } else {
            ++m_outcome.skipped;
        }
    }
    m_progress.filesTotal = int(files.recordings.size() + files.driveRecords.size() + files.settings.size());
    // Recordings already held count as done from the start: with 150 of 200 held, the count begins
    // at 150.
    m_progress.filesDone = m_outcome.skipped;

    LibraryBackupRecord record { m_backupTime, 0, m_card.volumeName, m_card.serial, m_source,
        backupFolderName(m_started), 0, 0, 0 };
    // The record is begun before the first copy and completed at the end. When it cannot be begun
    // the copying goes on all the same, and finishBackup() is left out.
    const qint64 backupId = m_index->beginBackup(record, &error);

    bool stopped = false;
    auto remaining = [&](const QVector<const FoundFile *> &list, qsizetype from, const QString &why) {
        for (qsizetype i = from; i < list.size(); ++i)
            m_outcome.notCopied << QStringLiteral("%1: %2").arg(list.at(i)->relativePath, why);
    };
    // Several rows can share a key when files of one name, size and time but other content were
    // kept, hence a multi hash.
    QMultiHash<QString, LibraryRecording> rowsByKey;
    if (!toRehash.isEmpty()) {
        for (const LibraryRecording &row : m_index->recordings())
            rowsByKey.insert(TRVLibraryIndex::cardFileKey(row.name, row.size, row.mtimeMs), row);
    }
    for (qsizetype i = 0; i < toRehash.size() && !stopped; ++i) {
        const FoundFile &file = *toRehash.at(i);
        // The rows of this name, size and time; the one whose hash the card's bytes match is it.
        bool done = false;
        const QString key
            = TRVLibraryIndex::cardFileKey(QFileInfo(file.relativePath).fileName(), file.size, file.mtimeMs);
        for (const LibraryRecording &row : rowsByKey.values(key)) {
            if (rehashRecording(file, row, &done) == Step::Stop)
                stopped = true;
            if (done || stopped)
                break;
        }
        // No row had the card's bytes, so this is new content under a known key. It takes the
        // normal way, where publishRecording() looks for a free name.
        if (!done && !stopped && copyRecording(file) == Step::Stop)
            stopped = true;
        if (stopped)
            remaining(toRehash, i + 1, m_outcome.message);
        ++m_progress.filesDone;
    }
    if (!stopped)
        stopped = !copyRecordings(toCopy);
    for (const QVector<FoundFile> *list : { &files.settings, &files.driveRecords }) {
        for (const FoundFile &file : *list) {
            // After a stop these files are still listed with the reason, so they enter the
            // record's failed count.
            if (stopped) {
                m_outcome.notCopied << QStringLiteral("%1: %2").arg(file.relativePath, m_outcome.message);
                continue;
            }
            report(file.relativePath);
            if (copyKeptFile(file, list == &files.settings ? kPrivateMode : kRecordingMode) == Step::Stop)
                stopped = true;
            ++m_progress.filesDone;
        }
    }

    // Runs after a stop as well, since recordings published before it are in the index already. An
    // earlier message is kept as the main reason.
    if (m_index->drivesStale() && !m_index->rebuildDrives(&error)) {
        m_outcome.notCopied << QStringLiteral("the drives of the index: %1").arg(error);
        if (m_outcome.message.isEmpty())
            m_outcome.message = error;
    }
    record.finishedMs = QDateTime::currentMSecsSinceEpoch();
    record.copied = m_outcome.copied;
    record.skipped = m_outcome.skipped;
    record.failed = int(m_outcome.notCopied.size());
    if (backupId > 0)
        m_index->finishBackup(backupId, record, &error);
    report(QString());

    // Asked first, because a cancelled run usually has entries in notCopied too and would
    // otherwise pass as Incomplete.
    if (cancelled())
        m_outcome.status = BackupOutcome::Status::Cancelled;
    else if (!m_outcome.notCopied.isEmpty())
        m_outcome.status = BackupOutcome::Status::Incomplete;
    else
        m_outcome.status = BackupOutcome::Status::Done;
    return m_outcome;
}

// Notes why a file was not copied and decides whether the later ones still have a chance. A cause
// that concerns just this file gives Next.
BackupRun::Step BackupRun::failure(const FoundFile &file, const CopyOutcome &copy)
{
    m_outcome.notCopied << QStringLiteral("%1: %2").arg(file.relativePath, copy.message);
    switch (copy.status) {
    case CopyOutcome::Status::Cancelled:
        // A cancelled outcome can come without a message, as from rehashRecording(), so the entry
        // just added is replaced by a fixed text.
        m_outcome.notCopied.removeLast();
        m_outcome.notCopied << QStringLiteral("%1: cancelled").arg(file.relativePath);
        m_outcome.message = QStringLiteral("cancelled");
        return Step::Stop;
    case CopyOutcome::Status::NoSpace:
        m_outcome.message = QStringLiteral("the library's disk is full");
        return Step::Stop;
    case CopyOutcome::Status::SourceFailed:
        // A read error may come from one bad file. Only when the source folder or the file itself
        // can no longer be found is the card taken to be gone.
        if (!QFileInfo(m_source).isDir() || !QFileInfo::exists(file.absolutePath)) {
            m_outcome.message = QStringLiteral("the card is gone");
            return Step::Stop;
        }
        return Step::Next;
    default:
        return Step::Next;
    }
}

// Writes the row that ties the library's copy to its card file. The facts are read from the copy,
// so it must have its final name before this call. Size and time are the card's, because they form
// the key by which the next run knows the file again.
bool BackupRun::indexRecording(const FoundFile &file, const QString &relative, const QByteArray &sha)
{
    const TRVMedia media(file.absolutePath);
    LibraryRecording row;
    row.path = relative;
    row.name = media.fileName();
    row.channel = recordingChannel(media);
    row.mode = media.mediaDivision();
    row.start = recordingStartSecond(media);
    row.size = file.size;
    row.mtimeMs = file.mtimeMs;
    row.sha256 = sha;
    row.cardName = m_card.volumeName;
    row.cardSerial = m_card.serial;
    row.sourcePath = file.relativePath;
    row.backupTimeMs = m_backupTime;
    QString error;
    if (!m_index->putRecording(row, readRecordingFacts(absolute(relative)), &error)) {
        m_outcome.notCopied << QStringLiteral("%1: %2").arg(file.relativePath, error);
        return false;
    }
    return true;
}

// Written here one after the other, each flushed and read back on a thread of its own while the
// next is written; named and indexed here in the card's order. False when the run stopped.
bool BackupRun::copyRecordings(const QVector<const FoundFile *> &toCopy)
{
    std::deque<Verifying> verifying;
    qsizetype next = 0;
    bool stopped = false;
    // A stop ends the starting of new files, but the copies already written are still settled, so
    // finished work is not thrown away.
    while ((!stopped && next < toCopy.size()) || !verifying.empty()) {
        if (!stopped && next < toCopy.size()) {
            const FoundFile &file = *toCopy.at(next++);
            report(file.relativePath);
            if (!startRecording(file, &verifying)) {
                stopped = true;
                continue;
            }
            // With a limit of 3, files 1 to 3 only fill the queue. The fourth makes it four long,
            // and file 1 is settled before file 5 is written.
            if (verifying.size() <= kVerifyingAtOnce)
                continue;
        }
        Verifying done = std::move(verifying.front());
        verifying.pop_front();
        if (settleRecording(std::move(done)) == Step::Stop)
            stopped = true;
    }
    // Only files never started are listed here; failure() has already listed one that could not be
    // written.
    for (qsizetype i = next; i < toCopy.size(); ++i)
        m_outcome.notCopied << QStringLiteral("%1: %2").arg(toCopy.at(i)->relativePath, m_outcome.message);
    return !stopped;
}

// False when the run has to stop.
bool BackupRun::startRecording(const FoundFile &file, std::deque<Verifying> *verifying)
{
    const QString relative = libraryPathOfRecording(file.relativePath);
    const QString target = absolute(relative);
    CopyOutcome failed;
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        failed.status = CopyOutcome::Status::TargetFailed;
        failed.message = QStringLiteral("cannot make the folder %1").arg(QFileInfo(target).absolutePath());
        ++m_progress.filesDone;
        return failure(file, failed) == Step::Next;
    }
    const QString partial = partialPathOf(target);
    QFile::remove(partial);
    const qint64 before = m_progress.bytesDone;
    WrittenCopy written = writeCopy(
        file.absolutePath, partial, kRecordingMode, m_cancel, [this, &file, before](qint64 bytes) {
            m_progress.bytesDone = before;
            report(file.relativePath, bytes);
        });
    // A copy that failed counts with its full size too, which keeps the bytes in step with the
    // total.
    m_progress.bytesDone = before + file.size;
    if (!written.outcome.ok()) {
        failed = written.outcome;
        ++m_progress.filesDone;
        return failure(file, failed) == Step::Next;
    }
    // The thread gets its own values instead of this, and the written copy is moved in and on to
    // verifyCopy(). std::launch::async matters: by default the work could wait until get() and
    // nothing would run side by side.
    const ReadBack readBack = m_request.readBack;
    const std::atomic_bool *cancel = m_cancel;
    verifying->push_back({ &file, partial,
        std::async(std::launch::async, [copy = std::move(written), readBack, cancel]() mutable {
            return verifyCopy(std::move(copy), readBack, cancel);
        }) });
    return true;
}

BackupRun::Step BackupRun::settleRecording(Verifying &&verifying)
{
    // Waits for this copy's thread, so files are published in the order they were written,
    // whichever thread ends first.
    const CopyOutcome copy = verifying.result.get();
    // Counted here rather than at the start, since a file is not done until it is verified. Files
    // that fail earlier are counted in startRecording().
    ++m_progress.filesDone;
    if (!copy.ok())
        return failure(*verifying.file, copy);
    return publishRecording(*verifying.file, copy, verifying.partial, 1);
}

// Does in one go what startRecording() and settleRecording() do in two, for a rehashed file that
// matched no row. The caller counts the file as done.
BackupRun::Step BackupRun::copyRecording(const FoundFile &file)
{
    const QString relative = libraryPathOfRecording(file.relativePath);
    const QString target = absolute(relative);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        CopyOutcome failed;
        failed.status = CopyOutcome::Status::TargetFailed;
        failed.message = QStringLiteral("cannot make the folder %1").arg(QFileInfo(target).absolutePath());
        return failure(file, failed);
    }
    const QString partial = partialPathOf(target);
    QFile::remove(partial);
    const qint64 before = m_progress.bytesDone;
    const CopyOutcome copy = copyVerified(
        file.absolutePath, partial, kRecordingMode, m_cancel, [this, &file, before](qint64 bytes) {
            m_progress.bytesDone = before;
            report(file.relativePath, bytes);
        });
    m_progress.bytesDone = before + file.size;
    if (!copy.ok())
        return failure(file, copy);
    return publishRecording(file, copy, partial, 1);
}

// Gives a verified copy its final name, trying Normal, Normal (2) and so on until a name is free
// or already holds the same bytes. If Normal/a.mp4 has other content, the copy becomes Normal
// (2)/a.mp4 and keptBeside grows by one. On each way out the partial file has been either
// published or removed.
BackupRun::Step BackupRun::publishRecording(
    const FoundFile &file, const CopyOutcome &copy, const QString &partial, int firstCopy)
{
    // Set while the file still has its partial name, so that it appears under the final one with
    // the card's time already.
    setModificationTime(partial, file.mtimeMs);
    for (int n = firstCopy; n < 1000; ++n) {
        const QString relative = libraryPathOfRecording(file.relativePath, n);
        const QString target = absolute(relative);
        QString error;
        // The folder of the first name was made before the copy was written; only the numbered
        // ones are made here.
        if (n > 1 && !QDir().mkpath(QFileInfo(target).absolutePath())) {
            QFile::remove(partial);
            m_outcome.notCopied << QStringLiteral("%1: cannot make the folder %2")
                                       .arg(file.relativePath, QFileInfo(target).absolutePath());
            return Step::Next;
        }
        bool exists = false;
        if (publishVerified(partial, target, &exists, &error)) {
            if (n > 1)
                ++m_outcome.keptBeside;
            if (!indexRecording(file, relative, copy.sha256))
                return Step::Stop; // the index cannot be written: nothing more would be remembered
            ++m_outcome.copied;
            return Step::Next;
        }
        if (!exists) {
            QFile::remove(partial);
            m_outcome.notCopied << QStringLiteral("%1: %2").arg(file.relativePath, error);
            return Step::Next;
        }
        // That name is taken: the same bytes are this recording already, other bytes stay as they are.
        const std::optional<LibraryRecording> row = m_index->recordingAt(relative);
        // The hash in the row saves reading a large file again. A file the index does not know is
        // hashed from the disk and, if the bytes match, gets its missing row below.
        const QByteArray there = row ? row->sha256 : sha256OfFile(target);
        if (there == copy.sha256) {
            QFile::remove(partial);
            if (!row && !indexRecording(file, relative, copy.sha256))
                return Step::Stop;
            ++m_outcome.skipped;
            return Step::Next;
        }
    }
    QFile::remove(partial);
    m_outcome.notCopied << QStringLiteral("%1: too many other files of that name").arg(file.relativePath);
    return Step::Next;
}

// Compares three hashes: the card's bytes now, the one in the row, and the library's copy now. All
// three equal counts as verified. done stays false only when the card's bytes differ from this
// row, which sends the caller to the next one.
BackupRun::Step BackupRun::rehashRecording(const FoundFile &file, const LibraryRecording &row, bool *done)
{
    *done = false;
    report(file.relativePath);
    QString error;
    const QByteArray cardSha = sha256OfFile(file.absolutePath, &error, m_cancel);
    m_progress.bytesDone += file.size;
    // An empty hash means the reading did not finish, and the cancel flag tells why. done is set
    // so that the caller neither tries other rows nor copies the file.
    if (cardSha.isEmpty()) {
        CopyOutcome failed;
        failed.status = cancelled() ? CopyOutcome::Status::Cancelled : CopyOutcome::Status::SourceFailed;
        failed.message = error;
        *done = true;
        return failure(file, failed);
    }
    if (cardSha != row.sha256)
        return Step::Next; // another recording of that name: try the next row, else copy it beside
    *done = true;
    const QString target = absolute(row.path);
    const QByteArray librarySha = sha256OfFile(target, &error, m_cancel);
    m_progress.bytesDone += file.size;
    if (librarySha == row.sha256) {
        ++m_outcome.verified;
        return Step::Next;
    }
    // A cancelled read does not give the row's hash either. Without this check an intact library
    // copy would be taken for a changed one and replaced.
    if (cancelled()) {
        CopyOutcome failed;
        failed.status = CopyOutcome::Status::Cancelled;
        return failure(file, failed);
    }
    // The library's copy has changed or gone: a fresh verified copy takes its place.
    const QString partial = partialPathOf(target);
    QFile::remove(partial);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const CopyOutcome copy = copyVerified(file.absolutePath, partial, kRecordingMode, m_cancel);
    if (!copy.ok())
        return failure(file, copy);
    // The index row is not rewritten afterwards, so only bytes with its hash may take the place of
    // the old copy.
    if (copy.sha256 != row.sha256) {
        // The card's bytes changed between the two reads.
        QFile::remove(partial);
        m_outcome.notCopied
            << QStringLiteral("%1: the card gave other bytes on a second read").arg(file.relativePath);
        return Step::Next;
    }
    setModificationTime(partial, file.mtimeMs);
    // The target may still exist and has to be replaced, which rename() does in one step;
    // publishVerified() reports a taken name instead.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0
        || !syncFolder(QFileInfo(target).absolutePath(), &error)) {
        QFile::remove(partial);
        m_outcome.notCopied << QStringLiteral("%1: cannot replace the damaged copy %2: %3")
                                   .arg(file.relativePath, target,
                                       QString::fromLocal8Bit(std::strerror(errno)));
        return Step::Next;
    }
    ++m_outcome.copied;
    return Step::Next;
}

// Keeps a settings or drive-record file under its card path in this run's Backup folder, so an
// earlier version stays beside the new one. The card's file is hashed first, and copied only when
// it differs from the version found in the earlier backups.
BackupRun::Step BackupRun::copyKeptFile(const FoundFile &file, mode_t mode)
{
    // Unchanged since the last backup that kept it: no new copy.
    const QVector<LibraryBackupRecord> backups = m_index->backups();
    QString error;
    const QByteArray cardSha = sha256OfFile(file.absolutePath, &error, m_cancel);
    if (cardSha.isEmpty()) {
        CopyOutcome failed;
        failed.status = cancelled() ? CopyOutcome::Status::Cancelled : CopyOutcome::Status::SourceFailed;
        failed.message = error;
        return failure(file, failed);
    }
    for (auto it = backups.crbegin(); it != backups.crend(); ++it) {
        // A backup is this card's when it came from the same source folder, or from the same
        // serial if the card is now mounted elsewhere. Two empty serials do not count as equal.
        if (it->source != m_source && !(it->cardSerial == m_card.serial && !m_card.serial.isEmpty()))
            continue;
        const QString earlier = absolute(it->folder + QLatin1Char('/') + file.relativePath);
        // A backup that found the file unchanged holds no copy of it, so the search goes on to one
        // that does.
        if (!QFileInfo::exists(earlier))
            continue;
        if (sha256OfFile(earlier) == cardSha) {
            ++m_outcome.skipped;
            return Step::Next;
        }
        // The first copy found decides. If the settings went from A to B and back to A, the file
        // is compared with B and kept again.
        break;
    }
    const QString folder = backupFolderName(m_started);
    const QString target = absolute(folder + QLatin1Char('/') + file.relativePath);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        m_outcome.notCopied << QStringLiteral("%1: cannot make the folder %2")
                                   .arg(file.relativePath, QFileInfo(target).absolutePath());
        return Step::Next;
    }
    const QString partial = partialPathOf(target);
    QFile::remove(partial);
    const CopyOutcome copy = copyVerified(file.absolutePath, partial, mode, m_cancel);
    if (!copy.ok())
        return failure(file, copy);
    setModificationTime(partial, file.mtimeMs);
    bool exists = false;
    if (!publishVerified(partial, target, &exists, &error)) {
        QFile::remove(partial);
        m_outcome.notCopied << QStringLiteral("%1: %2").arg(
            file.relativePath, exists ? QStringLiteral("%1 is there already").arg(target) : error);
        return Step::Next;
    }
    // Set only once a file has really been kept, so a run that finds them all unchanged names no
    // folder.
    m_outcome.backupFolder = folder;
    ++m_outcome.copied;
    return Step::Next;
}

} // namespace

BackupOutcome backupCard(
    const BackupRequest &request, const std::atomic_bool *cancel, const BackupProgressHandler &progress)
{
    BackupRun run(request, cancel, progress);
    return run.run();
}

// Counts the recordings a backup would copy as new, going by name, size, time and serial without
// hashing. It does not reindex first, so files put into the library by hand are not seen yet. A
// result of -1 means that the index is there but did not open, and must be told apart from a
// count.
int recordingsNotInLibrary(const QString &cardRoot, const QString &library)
{
    if (library.isEmpty()
        || !QFileInfo::exists(library + QLatin1Char('/') + QLatin1String(kLibraryIndexName)))
        return int(walkCard(cardRoot).recordings.size()); // no library yet: none is kept anywhere
    TRVLibraryIndex index(library);
    QString error;
    if (!index.open(&error))
        return -1;
    const QHash<QString, QStringList> known = index.knownCardFiles();
    const CardIdentity card = cardIdentityOf(cardRoot);
    int missing = 0;
    for (const FoundFile &file : walkCard(cardRoot).recordings) {
        const auto serials = known.constFind(
            TRVLibraryIndex::cardFileKey(QFileInfo(file.relativePath).fileName(), file.size, file.mtimeMs));
        // The reverse of the held test in run(). The two must stay alike, or the number shown
        // would differ from what a backup copies.
        if (serials == known.constEnd()
            || !(card.serial.isEmpty() || serials->contains(card.serial) || serials->contains(QString())))
            ++missing;
    }
    return missing;
}
