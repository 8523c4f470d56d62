// torva-tool timeset, run as a program.
#include "ByteProgram.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class TimesetTool : public ::testing::Test
{
protected:
    // Runs the tool to its end and keeps both its outputs for the checks, replacing those of the
    // run before. A run that crashes or outlasts the minute gives -1, which no test expects and
    // which can't be taken for the codes 0, 1 and 2.
    int timeset(const QStringList &args, const QString &dataFolder = QString())
    {
        // Run in the test's folder, so relative paths land there.
        QProcess tool;
        tool.setWorkingDirectory(m_dir.path());
        if (!dataFolder.isEmpty()) {
            // Setting an environment replaces the inherited one, so the copy of the current one
            // keeps everything but the changed variable.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
            tool.setProcessEnvironment(env);
        }
        tool.start(testsupport::toolPath(), QStringList { QStringLiteral("timeset") } + args);
        const bool finished = tool.waitForFinished(60000);
        m_out = QString::fromUtf8(tool.readAllStandardOutput());
        m_err = QString::fromUtf8(tool.readAllStandardError());
        return finished && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
    QString file(const char *name) const { return QDir(m_dir.path()).filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QString m_out, m_err;
};

TEST_F(TimesetTool, WritesTheGivenDateAndTime)
{
    const QString path = file("timeset.cfg");
    // The old text is longer than the new one, so a tail left behind would show.
    testsupport::touchFile(m_dir.path(), QStringLiteral("timeset.cfg"), "2000/01/01 00:00:00 with a tail\n");
    ASSERT_EQ(timeset({ path, QStringLiteral("--date"), QStringLiteral("2025-03-05"),
                  QStringLiteral("--time"), QStringLiteral("07:04:09") }),
        0)
        << m_err.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("2025/03/05 07:04:09"));
    EXPECT_EQ(m_out, QStringLiteral("2025/03/05 07:04:09\n"));

    // Options before the path, in the --name=value form, and "--" before a name that looks like one.
    ASSERT_EQ(timeset({ QStringLiteral("--time=23:59:59"), QStringLiteral("--date=2024-02-29"),
                  QStringLiteral("--"), QStringLiteral("-odd.cfg") }),
        0)
        << m_err.toStdString();
    EXPECT_EQ(contentOf(file("-odd.cfg")), QByteArray("2024/02/29 23:59:59"));
}

TEST_F(TimesetTool, PartsNotGivenAreNow)
{
    const QString path = file("now.cfg");
    // The day may change while the tool runs, so the date before and the date after are both
    // accepted.
    const QDate before = QDate::currentDate();
    ASSERT_EQ(timeset({ path, QStringLiteral("--time"), QStringLiteral("08:00:00") }), 0)
        << m_err.toStdString();
    const QByteArray written = contentOf(path);
    EXPECT_TRUE(written == before.toString(QStringLiteral("yyyy/MM/dd 08:00:00")).toUtf8()
        || written == QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd 08:00:00")).toUtf8())
        << written.toStdString();

    ASSERT_EQ(timeset({ path, QStringLiteral("--date"), QStringLiteral("2025-03-05") }), 0)
        << m_err.toStdString();
    // The time comes from the tool's own clock, so its form is checked and not its value; the date
    // is exact.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2025/03/05 [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$"))
                    .match(QString::fromUtf8(contentOf(path)))
                    .hasMatch());
}

// Each list breaks one rule: a day or time that does not exist, a part without its leading zero,
// the year 0, an empty, missing or repeated value, an unknown option, no path, two paths, or a
// name starting with a dash without the -- before it. The answer is exit code 2 with a message.
TEST_F(TimesetTool, BadArgumentsWriteNothing)
{
    const QString path = file("timeset.cfg");
    const QStringList cases[] = {
        { path, QStringLiteral("--date"), QStringLiteral("2025-02-30") },
        { path, QStringLiteral("--time"), QStringLiteral("24:00:00") },
        { path, QStringLiteral("--time"), QStringLiteral("12:60:00") },
        { path, QStringLiteral("--date"), QStringLiteral("2025-3-5") },
        { path, QStringLiteral("--time"), QStringLiteral("7:04:09") },
        { path, QStringLiteral("--date"), QStringLiteral("0000-01-01") },
        { path, QStringLiteral("--date=") },
        { path, QStringLiteral("--date") },
        { path, QStringLiteral("--date"), QStringLiteral("2025-03-05"), QStringLiteral("--date"),
            QStringLiteral("2025-03-06") },
        { path, QStringLiteral("--zone"), QStringLiteral("UTC") },
        { QStringLiteral("--time"), QStringLiteral("07:04:09") },
        { path, file("second.cfg") },
        { QStringLiteral("-odd.cfg") },
    };
    for (const QStringList &args : cases) {
        EXPECT_EQ(timeset(args), 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(m_err.isEmpty());
    }
    // One look after the loop covers the whole table, since the cases share the folder and the
    // file was absent from the start.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(TimesetTool, HelpGoesToStandardOutput)
{
    ASSERT_EQ(timeset({ QStringLiteral("--help") }), 0);
    EXPECT_TRUE(m_out.startsWith(QStringLiteral("usage: torva-tool timeset PATH"))) << m_out.toStdString();
    EXPECT_TRUE(m_err.isEmpty());
}

// Exit code 1 stands for a write that failed, apart from the 2 for bad arguments. The missing
// folder comes first, so that it is tested even where no read-only folder can be made and the rest
// is skipped.
TEST_F(TimesetTool, AFailedWriteExitsWithOne)
{
    const QString card = file("card");
    const QString path = testsupport::touchFile(card, QStringLiteral("timeset.cfg"), "old");
    const QString args[] = { QStringLiteral("--date=2025-03-05"), QStringLiteral("--time=07:04:09") };

    EXPECT_EQ(timeset({ file("pulled/timeset.cfg"), args[0], args[1] }), 1);
    EXPECT_TRUE(m_err.contains(QStringLiteral("pulled"))) << m_err.toStdString();

    ReadOnlyFolder readOnly;
    QString why;
    if (!readOnly.make(card, &why))
        GTEST_SKIP() << "no read-only folder here: " << why.toStdString();
    EXPECT_EQ(timeset({ path, args[0], args[1] }), 1);
    EXPECT_FALSE(m_err.isEmpty());
    EXPECT_TRUE(m_out.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("old"));
}

} // namespace

namespace {

struct stat statOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The folder stays writable, so replacing the file by a rename would work in spite of its mode;
// the tool has to look at the mode itself. The unchanged inode number shows that the refused run
// did not put a new file in place of the old one.
TEST_F(TimesetTool, AFileMarkedReadOnlyIsRefusedUnlessForced)
{
    const QString path
        = testsupport::touchFile(m_dir.path(), QStringLiteral("timeset.cfg"), "2000/01/01 00:00:00");
    // A card's read-only attribute: no write bit, in a folder that can be written.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const ino_t inode = statOf(path).st_ino;
    const QString args[] = { QStringLiteral("--date=2025-03-05"), QStringLiteral("--time=07:04:09") };

    EXPECT_EQ(timeset({ path, args[0], args[1] }), 1);
    EXPECT_TRUE(m_err.contains(QLatin1String("read-only"))) << m_err.toStdString();
    EXPECT_TRUE(m_err.contains(QLatin1String("--force"))) << m_err.toStdString();
    EXPECT_TRUE(m_out.isEmpty());
    EXPECT_EQ(contentOf(path), QByteArray("2000/01/01 00:00:00"));
    EXPECT_EQ(statOf(path).st_ino, inode);

    ASSERT_EQ(timeset({ path, args[0], args[1], QStringLiteral("--force") }), 0) << m_err.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("2025/03/05 07:04:09"));
    // The mask drops the file type and leaves the permission bits: a forced write keeps the file
    // marked read-only.
    EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);
}

// The byte 0xff can't occur in UTF-8, and decoding the name would turn it into U+FFFD, which is
// the decoy's name. The run therefore passes raw bytes, and an untouched decoy shows that the tool
// did not write to the decoded name.
TEST_F(TimesetTool, ANameThatIsNotUtf8IsTheFileWritten)
{
    const QByteArray folder = QFile::encodeName(m_dir.path());
    const QString decoy = testsupport::touchFile(m_dir.path(), QStringLiteral("t\uFFFD.cfg"), "decoy");
    const testsupport::ByteRun run = testsupport::runBytes(QFile::encodeName(testsupport::toolPath()),
        { "timeset", "t\xff.cfg", "--date=2025-03-05", "--time=07:04:09" }, folder);
    EXPECT_EQ(run.status, 0) << run.err.constData();
    EXPECT_EQ(contentOf(decoy), QByteArray("decoy"));
    QFile written;
    // Opened by its bytes, as a decoded name would lose the 0xff; AutoCloseHandle makes the QFile
    // close the descriptor.
    const int fd = ::open((folder + "/t\xff.cfg").constData(), O_RDONLY);
    ASSERT_GE(fd, 0) << "no file of that name";
    ASSERT_TRUE(written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(written.readAll(), QByteArray("2025/03/05 07:04:09"));
    ::unlink((folder + "/t\xff.cfg").constData()); // QTemporaryDir passes over names that are not UTF-8
}

TEST_F(TimesetTool, OnAFullCardTheFileIsWrittenInPlaceAndSaysSo)
{
    const QString card = file("card");
    testsupport::TmpfsMount mount;
    QString why;
    if (!mount.mount(card, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    // The file has to exist before the file system is filled, or there would be no room for it.
    const QString path
        = testsupport::touchFile(card, QStringLiteral("timeset.cfg"), "2000/01/01 00:00:00 and a tail");
    ASSERT_TRUE(mount.fill(&why)) << why.toStdString();

    // The data folder lies outside the full card, so whatever the tool keeps there has room.
    // Success still gives 0 and the usual output; the note on writing in place goes to standard
    // error.
    ASSERT_EQ(timeset({ path, QStringLiteral("--date=2025-03-05"), QStringLiteral("--time=07:04:09") },
                  file("data")),
        0)
        << m_err.toStdString();
    EXPECT_EQ(contentOf(path), QByteArray("2025/03/05 07:04:09"));
    EXPECT_TRUE(m_err.contains(QLatin1String("in place"))) << m_err.toStdString();
    EXPECT_EQ(m_out, QStringLiteral("2025/03/05 07:04:09\n"));
}

} // namespace
