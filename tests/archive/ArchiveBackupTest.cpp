/*
 * Backs up card folders into a library and judges the result from outside: files and hashes on
 * disk, rows in the index, and the counts the backup reports. A test lays out a card, real MP4s
 * from demoCard() or random bytes from writeGeneratedCard(), runs backupCard() or the command-line
 * tool, then often opens a TRVLibraryIndex on the same library. Several tests then change the
 * card, the library or a copy and run again, so their steps depend on their order. Where a whole
 * backup is expected, libraryHoldsCard() is the common check, and its empty text means success.
 */
#include "ArchiveFixtures.h"

#include "LibraryLayout.h"
#include "TRVCardBackup.h"
#include "TRVLibraryIndex.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace archivetest;

namespace {

// Gives each test a temporary folder of its own. SetUp() only works out the card and library paths
// and creates neither, so a test can also look at the state before a library exists.
class ArchiveBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on with
        // paths built from an empty folder name.
        ASSERT_TRUE(m_dir.isValid());
        m_card = m_dir.path() + QStringLiteral("/card");
        m_library = m_dir.path() + QStringLiteral("/library");
    }

    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/torva-tests-archive-XXXXXX") };
    QString m_card;
    QString m_library;
};

// Returns the permission bits with setuid, setgid and sticky, or -1 when stat fails. A missing
// file therefore compares unequal to any expected mode such as 0600.
int fileMode(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Looks through all folders below root. The name acts as a wildcard filter, hidden files are left
// out, and a root that does not exist gives an empty list.
QStringList filesNamed(const QString &root, const QString &name)
{
    QStringList found;
    QDirIterator it(root, { name }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

TEST_F(ArchiveBackup, DemoCardGoesIntoDayFoldersVerifiedAndASecondBackupCopiesNothing)
{
    const QString card = demoCard();
    ASSERT_FALSE(card.isEmpty());
    const BackupOutcome first = backupCard({ card, m_library });
    ASSERT_TRUE(first.ok()) << first.notCopied.join(QLatin1Char('\n')).toStdString();
    // Compared as std::string so that a failure prints the sentence libraryHoldsCard() returned,
    // which names the file or row at fault.
    EXPECT_EQ(libraryHoldsCard(card, m_library).toStdString(), "");
    EXPECT_TRUE(
        QFileInfo::exists(m_library + QStringLiteral("/2024/2024-05-17/Normal/alwa_20240517_082930_F.mp4")));

    // The settings (the Wi-Fi password) are for the user alone; drive records keep their folder.
    const QStringList settings = filesNamed(m_library, QStringLiteral("config.bin"));
    // Has to be fatal, because first() on an empty list is not allowed.
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(fileMode(settings.first()), 0600);
    EXPECT_TRUE(settings.first().contains(QStringLiteral("/Backup ")));
    EXPECT_EQ(filesNamed(m_library, QStringLiteral("torva_000.drv")).size(), 1);
    EXPECT_TRUE(filesNamed(m_library, QStringLiteral("torva_000.drv"))
                    .first()
                    .endsWith(QStringLiteral("/DrvInfo/torva_000.drv")));

    TRVLibraryIndex index(m_library);
    QString error;
    ASSERT_TRUE(index.open(&error)) << error.toStdString();
    const QVector<LibraryRecording> rows = index.recordings();
    EXPECT_EQ(rows.size(), walkCard(card).recordings.size());
    // The outcome counts files of all kinds while the index has rows for recordings alone, hence
    // the difference of three.
    EXPECT_EQ(first.copied, rows.size() + 3); // with config.bin and the two drive-record files
    // The morning's knock is an impact of the drive's recordings, and the drives have their tracks.
    int withImpact = 0;
    for (const LibraryRecording &row : rows) {
        withImpact += row.impactCount > 0;
        EXPECT_GT(row.lengthSeconds, 0) << row.path.toStdString();
        EXPECT_GT(row.driveId, 0);
    }
    EXPECT_GT(withImpact, 0);

    // The same call on an unchanged card: the sum that was copied before must now turn up as
    // skipped, the three extra files included.
    const BackupOutcome second = backupCard({ card, m_library });
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.copied, 0);
    EXPECT_EQ(second.skipped, rows.size() + 3);
    // The settings lie under a folder whose name starts with "Backup ", so a second run could
    // easily leave another copy in a new folder. One file shows that it did not.
    EXPECT_EQ(filesNamed(m_library, QStringLiteral("config.bin")).size(), 1);
    EXPECT_EQ(recordingsNotInLibrary(card, m_library), 0);
}

TEST_F(ArchiveBackup, SearchByDayImpactsAndPlace)
{
    const QString card = demoCard();
    ASSERT_FALSE(card.isEmpty());
    ASSERT_TRUE(backupCard({ card, m_library }).ok());
    TRVLibraryIndex index(m_library);
    QString error;
    ASSERT_TRUE(index.open(&error));

    LibraryFilter day;
    // Both ends of the range belong to it: with from and to on the same day, that whole day is
    // found.
    day.from = day.to = QDate(2024, 5, 18);
    const QVector<LibraryRecording> evening = index.recordings(day);
    ASSERT_FALSE(evening.isEmpty());
    for (const LibraryRecording &row : evening)
        EXPECT_TRUE(row.name.contains(QStringLiteral("_20240518_"))) << row.name.toStdString();
    // The media list takes the same filter and must give one entry for each row.
    EXPECT_EQ(index.medias(day).size(), evening.size());

    LibraryFilter impacts;
    impacts.impactsOnly = true;
    for (const LibraryRecording &row : index.recordings(impacts))
        EXPECT_FALSE(index.impactsOf(row.id).isEmpty());

    // The morning drive starts at 37.5700 N, 126.9795 E and goes east.
    const QVector<DrivePass> near = index.drivesNear(37.57001, 126.97953, 50);
    ASSERT_EQ(near.size(), 2); // the front and the rear camera's drive
    for (const DrivePass &pass : near) {
        EXPECT_LT(pass.meters, 50);
        EXPECT_TRUE(QFileInfo(pass.recordingPath).fileName().startsWith(QStringLiteral("alwa_20240517_0829")))
            << pass.recordingPath.toStdString();
        // The moment of passing and the start of the drive are on one time scale, and a drive
        // cannot pass a place before it has begun.
        EXPECT_GE(pass.momentSecond, *pass.driveStart);
    }
    EXPECT_TRUE(index.drivesNear(35.0, 129.0, 500).isEmpty()); // Busan: never driven there
}

// The seed is what makes the two cards differ: seeds 1 and 2 give the same two names with
// different random bytes. The first card's copy must stay untouched while the second card's goes
// to another path.
TEST_F(ArchiveBackup, ANameThatIsThereWithOtherContentIsKeptBeside)
{
    const QStringList card = writeGeneratedCard(m_card, 2, 4096, 1);
    ASSERT_TRUE(backupCard({ m_card, m_library }).ok());
    const QString first = m_library + QStringLiteral("/") + libraryPathOfRecording(card.first());
    // Taken before the second backup, so that overwriting the first copy would show as a changed
    // hash.
    const QByteArray firstSha = sha256Hex(first);

    // Another card, same names, other bytes and times.
    const QString other = m_dir.path() + QStringLiteral("/other");
    writeGeneratedCard(other, 2, 4096, 2);
    const BackupOutcome outcome = backupCard({ other, m_library });
    ASSERT_TRUE(outcome.ok()) << outcome.notCopied.join(QLatin1Char('\n')).toStdString();
    // Counts the two recordings alone. The config.bin and drive record of both generated cards
    // have the same bytes and are not among them.
    EXPECT_EQ(outcome.keptBeside, 2);
    EXPECT_EQ(sha256Hex(first), firstSha);
    // The second argument asks for the path of the second copy. libraryHoldsCard() below accepts a
    // recording only under the card's own file name, so the two copies differ by folder and not by
    // name.
    EXPECT_TRUE(QFileInfo::exists(m_library + QStringLiteral("/") + libraryPathOfRecording(card.first(), 2)));
    EXPECT_EQ(libraryHoldsCard(m_card, m_library).toStdString(), "");
    EXPECT_EQ(libraryHoldsCard(other, m_library).toStdString(), "");
}

TEST_F(ArchiveBackup, RehashFindsAndMendsADamagedCopy)
{
    const QStringList card = writeGeneratedCard(m_card, 2, 4096);
    ASSERT_TRUE(backupCard({ m_card, m_library }).ok());
    const QString copy = m_library + QStringLiteral("/") + libraryPathOfRecording(card.first());
    {
        QFile file(copy);
        // ReadWrite keeps the content, where WriteOnly alone would truncate. Three bytes are
        // replaced at offset 100 and the file stays 4096 bytes long, so its size gives nothing
        // away. The scope closes the file, and so flushes it, before the next backup looks.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(100);
        file.write("rot");
    }
    const BackupOutcome plain = backupCard({ m_card, m_library });
    EXPECT_EQ(plain.copied, 0); // by name, size and time it is there

    // The third field asks for the library's copies to be hashed again. The card has not changed
    // since the plain backup copied nothing, so the one file copied now is the damaged one.
    const BackupOutcome rehash = backupCard({ m_card, m_library, true });
    ASSERT_TRUE(rehash.ok()) << rehash.notCopied.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rehash.copied, 1);
    EXPECT_EQ(rehash.verified, 1);
    EXPECT_EQ(libraryHoldsCard(m_card, m_library).toStdString(), "");
}

// The card needs 8 x 256 KiB = 2 MiB and the disk has 1 MiB. Since the index lives on that disk
// too, at most three recordings fit, and the backup must stop partway with its index still
// consistent.
TEST_F(ArchiveBackup, AFullDiskKeepsWhatWasVerifiedAndTheNextBackupGoesOn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "tmpfs mounts need root";
    writeGeneratedCard(m_card, 8, 256 * 1024);
    testsupport::TmpfsMount disk;
    QString why;
    ASSERT_TRUE(disk.mount(m_library, QStringLiteral("size=1m"), &why)) << why.toStdString();

    const BackupOutcome full = backupCard({ m_card, m_library });
    EXPECT_EQ(full.status, BackupOutcome::Status::Incomplete);
    EXPECT_GT(full.copied, 0);
    EXPECT_FALSE(full.notCopied.isEmpty());
    EXPECT_TRUE(full.message.contains(QStringLiteral("full"))) << full.message.toStdString();
    // No half file under a final name, no partial left, and every row is a whole verified file.
    QDirIterator it(m_library, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(isPartialPath(it.next())) << it.filePath().toStdString();
    {
        TRVLibraryIndex index(m_library);
        ASSERT_TRUE(index.open(&why)) << why.toStdString();
        EXPECT_EQ(index.integrityCheck().toStdString(), "ok");
        // The copied count would also include config.bin and the drive record, so being equal to
        // the number of rows means that recordings alone got through before the disk was full.
        EXPECT_EQ(index.recordingCount(), full.copied);
        for (const LibraryRecording &row : index.recordings())
            EXPECT_EQ(sha256Hex(index.absolutePath(row.path)), row.sha256);
    }

    // Remounting a tmpfs with a larger size keeps its files, so the next backup meets the same
    // library with room to spare.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("mount"),
                  { QStringLiteral("-o"), QStringLiteral("remount,size=8m"), m_library }),
        0);
    const BackupOutcome rest = backupCard({ m_card, m_library });
    ASSERT_TRUE(rest.ok()) << rest.notCopied.join(QLatin1Char('\n')).toStdString();
    // What the first run copied is recognised and not written again.
    EXPECT_EQ(rest.skipped, full.copied);
    EXPECT_EQ(libraryHoldsCard(m_card, m_library).toStdString(), "");
}

// Two repairs in turn: rows brought into line with the files while the index is good, then an
// index built from the files alone. Both end at 4 recordings, since 4 + 1 - 1 = 4.
TEST_F(ArchiveBackup, FilesAddedOrRemovedByHandAndAMissingOrDamagedIndexAreReindexed)
{
    writeGeneratedCard(m_card, 4, 2048);
    ASSERT_TRUE(backupCard({ m_card, m_library }).ok());
    // By hand: one recording added, one removed.
    const QString added = m_library + QStringLiteral("/2024/2024-05-20/Normal/alwa_20240520_100000_F.mp4");
    testsupport::touchFile(
        m_library, QStringLiteral("2024/2024-05-20/Normal/alwa_20240520_100000_F.mp4"), "by hand");
    // This is the first name writeGeneratedCard() makes, so the file is sure to be there for the
    // removal.
    const QString removed = m_library + QStringLiteral("/")
        + libraryPathOfRecording(QStringLiteral("Normal/alwa_20240517_080000_F.mp4"));
    ASSERT_TRUE(QFile::remove(removed));
    {
        TRVLibraryIndex index(m_library);
        QString error;
        ASSERT_TRUE(index.open(&error));
        const ReindexOutcome outcome = reindexLibrary(index);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.added, 1);
        EXPECT_EQ(outcome.removed, 1);
        EXPECT_EQ(index.recordingCount(), 4);
        // The file put there by hand never went through a backup, so its hash can only come from
        // reindexing.
        EXPECT_EQ(
            index.recordingAt(QStringLiteral("2024/2024-05-20/Normal/alwa_20240520_100000_F.mp4"))->sha256,
            sha256Hex(added));
    }
    // A damaged index is set aside, never thrown away, and the files give a new one.
    const QString indexPath = m_library + QStringLiteral("/library.sqlite");
    // SQLite keeps these two beside a database in WAL mode. Left in place, they could be taken as
    // belonging to the file written below. Removing one that is not there does no harm.
    QFile::remove(indexPath + QStringLiteral("-wal"));
    QFile::remove(indexPath + QStringLiteral("-shm"));
    {
        QFile file(indexPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A SQLite database starts with a fixed header text, so a file of nothing but 'x' cannot
        // pass for one.
        file.write(QByteArray(8192, 'x'));
    }
    TRVLibraryIndex index(m_library);
    QString error;
    ASSERT_TRUE(index.open(&error)) << error.toStdString();
    // open() succeeds with a fresh index in place of the damaged one, and this flag tells the
    // caller that the rows still have to be built with reindexLibrary().
    EXPECT_TRUE(index.needsReindex());
    EXPECT_EQ(QDir(m_library).entryList({ QStringLiteral("library.sqlite.damaged-*") }).size(), 1);
    EXPECT_TRUE(reindexLibrary(index).ok);
    EXPECT_EQ(index.recordingCount(), 4);
    EXPECT_EQ(index.integrityCheck().toStdString(), "ok");
}

// The count looks at recordings alone: config.bin and the drive record of the generated card do
// not raise it above 4. Both the Normal and the Event folder count, which gives 2 at the end.
TEST_F(ArchiveBackup, FormatGuardCountsTheCardsRecordingsNotInTheLibrary)
{
    writeGeneratedCard(m_card, 4, 1024);
    EXPECT_EQ(recordingsNotInLibrary(m_card, m_library), 4); // no library yet
    ASSERT_TRUE(backupCard({ m_card, m_library }).ok());
    EXPECT_EQ(recordingsNotInLibrary(m_card, m_library), 0);
    testsupport::touchFile(m_card, QStringLiteral("Normal/alwa_20240517_120000_F.mp4"), "new");
    testsupport::touchFile(m_card, QStringLiteral("Event/event_20240517_120005_F.mp4"), "new too");
    EXPECT_EQ(recordingsNotInLibrary(m_card, m_library), 2);
}

// Status 0 means all is in the library, 1 that something was not copied, and 2 that the command
// itself was refused. The calls build on each other: the counts of each step rest on the library
// the step before left behind.
TEST_F(ArchiveBackup, ToolExitStatusesAndTheListOfWhatWasNotCopied)
{
    writeGeneratedCard(m_card, 3, 1024);
    QString out, err;
    const QString tool = testsupport::toolPath();
    // Refused because the library argument is missing.
    EXPECT_EQ(testsupport::runProgram(tool, { QStringLiteral("backup"), m_card }, &out, &err), 2);
    EXPECT_EQ(testsupport::runProgram(
                  tool, { QStringLiteral("backup"), m_card, m_card + QStringLiteral("/lib") }, &out, &err),
        2)
        << "a library inside the card";
    EXPECT_EQ(testsupport::runProgram(tool, { QStringLiteral("backup"), m_card, m_library }, &out, &err), 0)
        << err.toStdString();
    // Five files: three recordings, config.bin and the one drive record.
    EXPECT_TRUE(out.startsWith(QStringLiteral("5 copied and verified, 0 already in the library")))
        << out.toStdString();
    EXPECT_EQ(testsupport::runProgram(tool, { QStringLiteral("backup"), m_card, m_library }, &out, &err), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("0 copied and verified, 5 already"))) << out.toStdString();

    // One recording cannot go where it belongs (a file holds its day's name): the rest is copied,
    // that one listed, exit 1.
    testsupport::touchFile(m_card, QStringLiteral("Normal/alwa_20240518_090000_F.mp4"), "x");
    testsupport::touchFile(m_card, QStringLiteral("Normal/alwa_20240517_090100_F.mp4"), "y");
    // A folder cannot be made where a file has its name, so the recording of 18 May has nowhere to
    // go, while the one of 17 May is not affected.
    testsupport::touchFile(m_library, QStringLiteral("2024/2024-05-18"), "in the way");
    EXPECT_EQ(testsupport::runProgram(tool, { QStringLiteral("backup"), m_card, m_library }, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("1 not copied"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Normal/alwa_20240518_090000_F.mp4"))) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("1 copied"))) << out.toStdString();

    EXPECT_EQ(testsupport::runProgram(tool,
                  { QStringLiteral("library"), QStringLiteral("search"), m_library, QStringLiteral("--from"),
                      QStringLiteral("2024-05-17") },
                  &out, &err),
        0);
    // One line for each recording: the three generated ones and the one of 09:01. The blocked
    // recording of 18 May never got a row.
    EXPECT_EQ(out.count(QLatin1Char('\n')), 4);
    // Dates are read as year-month-day; another form is a usage error and not an empty result.
    EXPECT_EQ(testsupport::runProgram(tool,
                  { QStringLiteral("library"), QStringLiteral("search"), m_library, QStringLiteral("--from"),
                      QStringLiteral("17.5.2024") },
                  &out, &err),
        2);
}

TEST_F(ArchiveBackup, ADamagedRecordingIsCopiedAsItIsAndMarked)
{
    const QString demo = demoCard();
    ASSERT_FALSE(demo.isEmpty());
    // Power lost while recording: the file ends halfway, before its movie index.
    QFile whole(demo + QStringLiteral("/Normal/alwa_20240517_082930_F.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray half = whole.read(whole.size() / 2);
    // Has to come before the copy below: QFile::copy() makes no folders, and this call brings the
    // card's Normal folder into being.
    testsupport::touchFile(m_card, QStringLiteral("Normal/alwa_20240517_082930_F.mp4"), half);
    QFile::copy(demo + QStringLiteral("/Normal/alwa_20240517_082945_F.mp4"),
        m_card + QStringLiteral("/Normal/alwa_20240517_082945_F.mp4"));

    // A recording that cannot be played in full is no failure of the backup: the outcome is still
    // ok, and the damage is recorded in the index row.
    ASSERT_TRUE(backupCard({ m_card, m_library }).ok());
    TRVLibraryIndex index(m_library);
    ASSERT_TRUE(index.open(nullptr));
    const auto cut = index.recordingAt(QStringLiteral("2024/2024-05-17/Normal/alwa_20240517_082930_F.mp4"));
    const auto fine = index.recordingAt(QStringLiteral("2024/2024-05-17/Normal/alwa_20240517_082945_F.mp4"));
    ASSERT_TRUE(cut && fine);
    EXPECT_TRUE(cut->damaged);
    EXPECT_FALSE(fine->damaged);
    // The hash is that of the cut file, so the copy was taken byte for byte, with no attempt at
    // repair.
    EXPECT_EQ(cut->sha256, sha256Hex(m_card + QStringLiteral("/Normal/alwa_20240517_082930_F.mp4")));
}

// The copy is flushed and read back on another thread while the next one is written: bytes that
// change in between are caught, whichever way they are read back, and the copy goes.
TEST_F(ArchiveBackup, ACopyChangedBeforeItIsReadBackIsRefusedAndRemoved)
{
    ASSERT_TRUE(QDir().mkpath(m_card));
    const QString source = m_card + QStringLiteral("/alwa_20240517_080000_F.mp4");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5 * 1024 * 1024 + 123, 'v')); // more than one read, an odd tail
    }
    for (const ReadBack readBack : { ReadBack::FromDisk, ReadBack::AfterFlush }) {
        const QString partial = m_dir.path() + QStringLiteral("/copy.partial");
        // Writing and verifying are called apart here, which leaves a gap to change the bytes in.
        // copyVerified() below does both in one call.
        WrittenCopy written = writeCopy(source, partial, 0644);
        ASSERT_TRUE(written.outcome.ok()) << written.outcome.message.toStdString();
        {
            QFile file(partial);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Offset 4194311 of 5243003 bytes: beyond the first 4 MiB, so checking only the start
            // of the file would miss the change.
            file.seek(4 * 1024 * 1024 + 7);
            file.write("rot");
        }
        // The WrittenCopy is moved in and must not be used afterwards.
        const CopyOutcome outcome = verifyCopy(std::move(written), readBack);
        EXPECT_EQ(outcome.status, CopyOutcome::Status::Mismatch) << outcome.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(partial));

        // The refused copy is gone, so the same path is free again. An unchanged copy must pass
        // with the same way of reading back, or the mismatch above would prove little.
        const CopyOutcome whole = copyVerified(source, partial, 0644, nullptr, {}, readBack);
        EXPECT_TRUE(whole.ok()) << whole.message.toStdString();
        EXPECT_EQ(whole.sha256, sha256Hex(source));
        EXPECT_EQ(sha256Hex(partial), sha256Hex(source));
        // The next round writes to the same path and should start without a file there.
        QFile::remove(partial);
    }
}
