/*
 * Checks how a settings record gets to disk and back, and above all what is left on disk when a
 * step of the write fails. The tests write real files in temporary folders, then compare bytes,
 * mode, owner or inode with what was there before. FailingWriter replaces single steps of the real
 * writer, while the full-card tests fill a small tmpfs and skip themselves when it cannot be
 * mounted. The write functions return a null string on success and a message key on failure, so
 * isNull() stands for success.
 */
#include "SettingFile.h"
#include "SettingFields.h"
#include "SettingRecord.h"
#include "TRVFileWriter.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include "NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// WritePartly and CardFull both let a first piece through; they differ in what later writes
// report, an error with EIO or zero bytes taken.
enum class Failure { None, WritePartly, CardFull, Flush, Close, Rename };

// Real system calls, except for one step that fails as a pulled card or a full card would.
class FailingWriter : public TRVFileWriter
{
public:
    explicit FailingWriter(Failure failure)
        : m_failure(failure)
    { }

protected:
    // With a failure chosen, each real write gets only a third of the request: of 500 bytes, 166
    // go out. The Flush, Close and Rename cases therefore also need a caller that carries on after
    // a short write.
    long writeSome(int fd, const char *data, unsigned long size) override
    {
        // Waiting for the first bytes makes the failure strike with a file half written. The count
        // is never reset, so every later write through the same object fails too, whichever file
        // it is for.
        if (m_failure == Failure::WritePartly && m_written > 0) {
            errno = EIO;
            return -1;
        }
        // Zero is neither progress nor an error code, so a loop that only looks for negative
        // results would never end here.
        if (m_failure == Failure::CardFull && m_written > 0)
            return 0;
        // The lower bound matters for requests of one or two bytes, where size / 3 is 0 and would
        // look like a full card.
        const unsigned long part = m_failure == Failure::None ? size : std::max(1ul, size / 3);
        const long written = TRVFileWriter::writeSome(fd, data, part);
        m_written += written;
        return written;
    }
    int flushToDevice(int fd) override
    {
        if (m_failure == Failure::Flush) {
            errno = EIO;
            return -1;
        }
        return TRVFileWriter::flushToDevice(fd);
    }
    int closeFile(int fd) override
    {
        // The descriptor is really closed before the failure is reported, so the simulated error
        // does not leak it.
        const int result = TRVFileWriter::closeFile(fd);
        if (m_failure == Failure::Close) {
            errno = EIO;
            return -1;
        }
        return result;
    }
    int renameFile(const char *from, const char *to) override
    {
        if (m_failure == Failure::Rename) {
            // EXDEV is what rename gives for names on two file systems. The real rename is not
            // called, so both names stay as they were.
            errno = EXDEV;
            return -1;
        }
        return TRVFileWriter::renameFile(from, to);
    }

private:
    Failure m_failure;
    // Total over the object's life, not per file.
    long m_written = 0;
};

// A file that cannot be opened reads as empty, so a match with non-empty bytes also shows that the
// file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Follows links. The struct is zeroed first, so a failed call does not hand back uninitialized
// fields.
struct stat statOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(nativePath(path).constData(), &info);
    return info;
}

// Hidden and system entries are included so that a leftover temporary file shows, and sorting by
// name lets two listings be compared directly.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The names in a folder as bytes (QDir leaves out names that are not valid UTF-8).
QByteArrayList namesIn(const QString &folder)
{
    QByteArrayList names;
    if (DIR *dir = ::opendir(nativePath(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            // The name is copied at once, because the entry's storage may be reused by the next
            // readdir.
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    // readdir promises no order, and the result is compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the folder's names that are not UTF-8, which QTemporaryDir cannot remove.
struct RawNamesRemover
{
    QString folder;
    // Unlinks every name in the folder, valid UTF-8 or not. Declare the object after its
    // QTemporaryDir: it is then destroyed first and leaves a folder that can be removed. The list
    // is complete before the first unlink, so removal does not disturb the listing.
    ~RawNamesRemover()
    {
        for (const QByteArray &name : namesIn(folder))
            ::unlink((nativePath(folder) + '/' + name).constData());
    }
};

// The fixups come last because they derive the plate flag and the checksum from the other fields;
// an edit after them would leave both stale.
_FILEDATA changedRecord()
{
    _FILEDATA record;
    fillDefaultSettings(record);
    record.gsen_x_threshold = 120;
    setSettingText(record.plate8, "NEW1234");
    applySaveFixups(record);
    return record;
}

} // namespace

TEST(SettingFile, AFailedWriteLeavesThePreviousFileWhole)
{
    const struct
    {
        Failure failure;
        const char *what;
    } cases[] = {
        { Failure::WritePartly, "write fails part way" },
        { Failure::CardFull, "card full" },
        { Failure::Flush, "flush fails" },
        { Failure::Close, "close fails" },
        { Failure::Rename, "rename fails" },
    };
    for (const auto &c : cases) {
        // One folder plays the card, the other the private place where the writer can keep the old
        // bytes.
        QTemporaryDir dir, keep;
        const QString path = dir.filePath(QStringLiteral("config.bin"));
        ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
        // The defaults hold a network name made from the clock, so the reference is read from this
        // very file; a second default file could differ.
        const QByteArray before = readAll(path);

        FailingWriter writer(c.failure);
        writer.setKeepFolder(keep.path());
        EXPECT_EQ(writeSettingFile(changedRecord(), path, &writer), QStringLiteral("msg.file_open_fail"))
            << c.what;
        EXPECT_EQ(readAll(path), before) << c.what;
        // A card that takes no byte, not even the old ones back: they stay in the private folder.
        if (c.failure == Failure::CardFull) {
            EXPECT_EQ(readAll(writer.keptCopy()), before);
            // The message has to name the kept copy, since the old bytes can be fetched from
            // there.
            EXPECT_TRUE(writer.errorString().contains(displayPath(writer.keptCopy())));
        } else {
            EXPECT_TRUE(writer.keptCopy().isEmpty()) << c.what;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("config.bin") })
            << c.what << ": no temporary file is left behind";
    }
}

TEST(SettingFile, AWriteReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
    // This is mode 0604, which a new file would get only under the odd umask 062. Finding it after
    // the write shows that the mode was carried over from the old file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    FailingWriter writer(Failure::None);
    const _FILEDATA record = changedRecord();
    EXPECT_TRUE(writeSettingFile(record, path, &writer).isNull());
    EXPECT_EQ(readAll(path), recordToBytes(record));
    // Qt gives each class one hex digit: owner 0x7000, current user 0x0700, group 0x0070, other
    // 0x0007. The mask drops the second.
    const QFileDevice::Permissions ownerGroupOther(0x7077); // without the "current user" copies
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOther,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SettingFile, ANewFileTakesItsModeFromTheUmask)
{
    QTemporaryDir dir;
    // The mask is part of the name in octal, as in new-22.bin, so each round creates a file that
    // is not there yet.
    for (const mode_t mask : { mode_t(022), mode_t(077), mode_t(002) }) {
        // The umask belongs to the whole process. The result is kept in a variable and the old
        // mask restored before the first assertion, so a failure cannot carry the changed mask
        // into other tests.
        const mode_t before = ::umask(mask);
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("new-%1.bin").arg(mask, 0, 8)));
        TRVFileWriter writer;
        const bool written = writer.replaceFile(QFile::decodeName(path), QByteArrayLiteral("bytes"));
        ::umask(before);
        ASSERT_TRUE(written) << writer.errorString().toStdString();
        struct stat info
        {
        };
        ASSERT_EQ(::stat(path.constData(), &info), 0);
        // Expected modes are 0644 for 022, 0600 for 077 and 0664 for 002.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

TEST(SettingFile, AFolderThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Root ignores permission bits, so use places no one can create a file in.
    const QString paths[] = {
        dir.filePath(QStringLiteral("missing/config.bin")),
        notAFolder + QStringLiteral("/config.bin"),
        QStringLiteral("/proc/config.bin"),
    };
    _FILEDATA record = changedRecord();
    for (const QString &path : paths) {
        EXPECT_EQ(writeSettingFile(record, path), QStringLiteral("msg.file_open_fail")) << qPrintable(path);
        EXPECT_EQ(writeDefaultSettingFile(path), QStringLiteral("msg.file_open_fail")) << qPrintable(path);
        // A failed write must not leave the target behind, not even empty.
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(SettingFile, OnlyARegularFileIsReadOrReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    _FILEDATA record = changedRecord();
    // This copy shows below that a refused read does not touch the caller's record.
    const _FILEDATA before = record;
    // Opening a FIFO for reading would wait for a writer.
    EXPECT_FALSE(readSettingFile(fifo, record));
    EXPECT_EQ(recordToBytes(record), recordToBytes(before));

    TRVFileWriter writer;
    EXPECT_EQ(writeSettingFile(record, fifo, &writer), QStringLiteral("msg.file_open_fail"));
    // The message key is the same for other failures, so this flag is what tells a refused target
    // apart.
    EXPECT_TRUE(writer.refusedTarget());
    struct stat info;
    // lstat looks at the name itself, so a link put in the FIFO's place would not pass.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(SettingFile, AWriteThroughALinkReplacesItsTarget)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.bin"));
    const QString link = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(real).isNull());
    // The link text is relative, so the target must be resolved against the link's folder and not
    // the working directory.
    ASSERT_TRUE(QFile::link(QStringLiteral("real.bin"), link));
    const _FILEDATA record = changedRecord();
    EXPECT_TRUE(writeSettingFile(record, link).isNull());
    // Renaming a new file over the link's own name would have turned it into a regular file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), recordToBytes(record));
    // A link to a file not yet there creates that file.
    ASSERT_TRUE(QFile::remove(real));
    EXPECT_TRUE(writeSettingFile(record, link).isNull());
    EXPECT_EQ(readAll(real), recordToBytes(record));
}

TEST(SettingFile, AFullCardIsWrittenOverInPlace)
{
    const struct
    {
        const char *what;
        const char *options;
        // Chooses what is used up: file entries when true, bytes when false.
        bool entries;
    } cases[] = {
        { "no free byte", "size=256k", false },
        { "no free file entry", "size=256k,nr_inodes=8", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString card = dir.filePath(QStringLiteral("card"));
        const QString keep = dir.filePath(QStringLiteral("kept"));
        testsupport::TmpfsMount mount;
        QString why;
        if (!mount.mount(card, QLatin1String(c.options), &why))
            GTEST_SKIP() << why.toStdString();
        const QString path = QDir(card).filePath(QStringLiteral("config.bin"));
        ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
        ASSERT_EQ(::chmod(nativePath(path).constData(), 0640), 0);
        // The ids differ from those a file made by the test would get, so the checks below notice
        // a lost owner. They are set before the card is filled.
        ASSERT_EQ(::chown(nativePath(path).constData(), 4321, 8765), 0);
        const struct stat before = statOf(path);
        ASSERT_TRUE(c.entries ? mount.fillEntries(&why) : mount.fill(&why)) << why.toStdString();
        // Taken after filling, so the files that fill the card belong to the expected listing.
        const QStringList entries = entriesOf(card);

        TRVFileWriter writer;
        writer.setKeepFolder(keep);
        const _FILEDATA record = changedRecord();
        ASSERT_TRUE(writeSettingFile(record, path, &writer).isNull()) << writer.errorString().toStdString();
        EXPECT_TRUE(writer.wroteInPlace());
        EXPECT_EQ(readAll(path), recordToBytes(record));
        const struct stat after = statOf(path);
        // The same inode means the bytes went into the existing file, with no new file renamed
        // over it.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, 4321u);
        EXPECT_EQ(after.st_gid, 8765u);
        EXPECT_EQ(entriesOf(card), entries) << "nothing is left on the card";
        EXPECT_EQ(entriesOf(keep), QStringList()) << "the kept bytes go once the new ones read back";
        // The test never creates this folder, so the writer made it, open to its owner only.
        EXPECT_EQ(statOf(keep).st_mode & 07777, 0700u);
    }
}

TEST(SettingFile, AFailedInPlaceWritePutsTheOldBytesBack)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card"));
    const QString keep = dir.filePath(QStringLiteral("kept"));
    testsupport::TmpfsMount mount;
    QString why;
    if (!mount.mount(card, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    // One page of old bytes; the new ones need three, which the full card does not have.
    const QByteArray old(4096, 'o');
    const QString path = testsupport::touchFile(card, QStringLiteral("data.bin"), old);
    ASSERT_TRUE(mount.fill(&why)) << why.toStdString();

    TRVFileWriter writer;
    writer.setKeepFolder(keep);
    // 12288 bytes are to go where the file holds one page of 4096. The overwrite can start but not
    // finish, so the old bytes may already be damaged when it fails.
    EXPECT_FALSE(writer.replaceFile(path, QByteArray(3 * 4096, 'n')));
    EXPECT_TRUE(writer.errorString().contains(QLatin1String("put back")))
        << writer.errorString().toStdString();
    EXPECT_FALSE(writer.wroteInPlace());
    EXPECT_EQ(readAll(path), old);
    // Once the old bytes are back on the card no copy is kept, unlike the CardFull case above,
    // where they could not be restored.
    EXPECT_TRUE(writer.keptCopy().isEmpty());
    EXPECT_EQ(entriesOf(keep), QStringList());
}

TEST(SettingFile, WithoutAPrivateFolderAFullCardIsNotTouched)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card"));
    testsupport::TmpfsMount mount;
    QString why;
    if (!mount.mount(card, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    const QString path = QDir(card).filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
    const QByteArray before = readAll(path);
    ASSERT_TRUE(mount.fill(&why)) << why.toStdString();

    TRVFileWriter writer;
    // The keep folder's parent is a plain file, so not even root can create it.
    writer.setKeepFolder(
        testsupport::touchFile(dir.path(), QStringLiteral("plain-file")) + QStringLiteral("/kept"));
    EXPECT_FALSE(writeSettingFile(changedRecord(), path, &writer).isNull());
    EXPECT_TRUE(writer.errorString().contains(QLatin1String("private folder")))
        << writer.errorString().toStdString();
    // With no place for a copy of the old bytes, overwriting must not begin at all.
    EXPECT_EQ(readAll(path), before);
}

TEST(SettingFile, AFileMarkedReadOnlyIsRefusedUnlessOverridden)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
    // How a card's read-only attribute shows: no write bit, in a folder that can be written.
    ASSERT_EQ(::chmod(nativePath(path).constData(), 0444), 0);
    // Only root can give a file away. For other users the owner checks at the end compare with
    // their own ids.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(nativePath(path).constData(), 4321, 8765), 0);
    }
    const QByteArray before = readAll(path);
    const struct stat old = statOf(path);

    TRVFileWriter writer;
    const _FILEDATA record = changedRecord();
    EXPECT_EQ(writeSettingFile(record, path, &writer), QStringLiteral("msg.file_open_fail"));
    // Two flags, because a read-only refusal can be overridden by the caller, as happens below.
    EXPECT_TRUE(writer.refusedReadOnly());
    EXPECT_FALSE(writer.refusedTarget());
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(statOf(path).st_ino, old.st_ino);

    // The same writer is used again, so the earlier refusal must not carry over into this write.
    writer.setOverwriteReadOnly(true);
    ASSERT_TRUE(writeSettingFile(record, path, &writer).isNull()) << writer.errorString().toStdString();
    EXPECT_EQ(readAll(path), recordToBytes(record));
    const struct stat now = statOf(path);
    // The override lets the bytes be replaced but does not clear the mark: the file stays 0444.
    EXPECT_EQ(now.st_mode & 07777, 0444u);
    EXPECT_EQ(now.st_uid, old.st_uid);
    EXPECT_EQ(now.st_gid, old.st_gid);
}

TEST(SettingFile, ANameThatIsNotUtf8KeepsItsBytes)
{
    QTemporaryDir dir;
    const RawNamesRemover remover { dir.path() };
    const QByteArray folder = QFile::encodeName(dir.path());
    // The name as the screen would show it is another file, which must stay as it is.
    const QString decoy = dir.filePath(QStringLiteral("c\uFFFD.bin"));
    testsupport::touchFile(dir.path(), QStringLiteral("c\uFFFD.bin"), "decoy");
    // Plain UTF-8 decoding would turn the byte 0xff into U+FFFD and lead to the decoy, so the path
    // has to carry the raw byte through to nativePath.
    const QString path = pathFromNative(folder + "/c\xff.bin");
    const QString link = pathFromNative(folder + "/l\xfe.bin");
    ASSERT_EQ(::symlink("c\xff.bin", nativePath(link).constData()), 0);

    ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
    const _FILEDATA record = changedRecord();
    TRVFileWriter writer;
    // Written through the link and read back below by the target's name, so both odd names must
    // survive, including the one read from the link.
    ASSERT_TRUE(writeSettingFile(record, link, &writer).isNull()) << writer.errorString().toStdString();
    _FILEDATA read;
    ASSERT_TRUE(readSettingFile(path, read));
    EXPECT_EQ(recordToBytes(read), recordToBytes(record));
    EXPECT_EQ(readAll(decoy), QByteArray("decoy"));
    // The decoy's U+FFFD is ef bf bd in UTF-8. Exactly three names means no file was created under
    // a converted name.
    EXPECT_EQ(namesIn(dir.path()), (QByteArrayList { "c\xef\xbf\xbd.bin", "c\xff.bin", "l\xfe.bin" }));
}
