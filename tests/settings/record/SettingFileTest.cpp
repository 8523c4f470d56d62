#include "SettingFields.h"
#include "SettingFile.h"
#include "SettingRecord.h"
#include "TRVFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

enum class Failure { None, WritePartly, CardFull, Flush, Close, Rename };

// Real system calls, except for one step that fails as a pulled card or a full card would.
class FailingWriter : public TRVFileWriter
{
public:
    explicit FailingWriter(Failure failure) : m_failure(failure) {}

protected:
    long writeSome(int fd, const char *data, unsigned long size) override
    {
        if (m_failure == Failure::WritePartly && m_written > 0) {
            errno = EIO;
            return -1;
        }
        if (m_failure == Failure::CardFull && m_written > 0)
            return 0;
        const long written = TRVFileWriter::writeSome(fd, data, m_failure == Failure::None ? size : size / 3);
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
            errno = EXDEV;
            return -1;
        }
        return TRVFileWriter::renameFile(from, to);
    }

private:
    Failure m_failure;
    long m_written = 0;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    const struct { Failure failure; const char *what; } cases[] = {
        { Failure::WritePartly, "write fails part way" },
        { Failure::CardFull, "card full" },
        { Failure::Flush, "flush fails" },
        { Failure::Close, "close fails" },
        { Failure::Rename, "rename fails" },
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.bin"));
        ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
        const QByteArray before = readAll(path);

        FailingWriter writer(c.failure);
        EXPECT_EQ(writeSettingFile(changedRecord(), path, &writer), QStringLiteral("msg.file_open_fail")) << c.what;
        EXPECT_EQ(readAll(path), before) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("config.bin") })
            << c.what << ": no temporary file is left behind";
    }
}

TEST(SettingFile, AWriteReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(path).isNull());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    FailingWriter writer(Failure::None);
    const _FILEDATA record = changedRecord();
    EXPECT_TRUE(writeSettingFile(record, path, &writer).isNull());
    EXPECT_EQ(readAll(path), recordToBytes(record));
    const QFileDevice::Permissions ownerGroupOther(0x7077); // without the "current user" copies
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOther,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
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
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(SettingFile, OnlyARegularFileIsReadOrReplaced)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    _FILEDATA record = changedRecord();
    const _FILEDATA before = record;
    // Opening a FIFO for reading would wait for a writer.
    EXPECT_FALSE(readSettingFile(fifo, record));
    EXPECT_EQ(recordToBytes(record), recordToBytes(before));

    TRVFileWriter writer;
    EXPECT_EQ(writeSettingFile(record, fifo, &writer), QStringLiteral("msg.file_open_fail"));
    EXPECT_TRUE(writer.refusedTarget());
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(SettingFile, AWriteThroughALinkReplacesItsTarget)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.bin"));
    const QString link = dir.filePath(QStringLiteral("config.bin"));
    ASSERT_TRUE(writeDefaultSettingFile(real).isNull());
    ASSERT_TRUE(QFile::link(QStringLiteral("real.bin"), link));
    const _FILEDATA record = changedRecord();
    EXPECT_TRUE(writeSettingFile(record, link).isNull());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), recordToBytes(record));
    // A link to a file not yet there creates that file.
    ASSERT_TRUE(QFile::remove(real));
    EXPECT_TRUE(writeSettingFile(record, link).isNull());
    EXPECT_EQ(readAll(real), recordToBytes(record));
}
