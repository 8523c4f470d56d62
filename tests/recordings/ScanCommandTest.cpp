/*
 * Runs the tool as a separate program with the scan command and checks its exit status, standard
 * output and error text. A test builds a temporary tree with createFiles, passes its path through
 * testsupport::runProgram and compares the output character by character. A printed row holds
 * division, fourteen-digit time, file name and path, parted by tabs and ended by a newline.
 */
#include "QtPrinters.h"
#include "RecordingTree.h"
#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using recordingtree::createFiles;

namespace {

TEST(ScanCommand, printsTheLibraryInOrder)
{
    QTemporaryDir dir;
    createFiles(dir.path() + QStringLiteral("/DCIM/Front"),
        { QStringLiteral("alwa_20230101_120000_F.MP4"), QStringLiteral("notes.txt") });
    // Month 13 leaves the third name without a time, so it must come first with fourteen zeros.
    createFiles(dir.path() + QStringLiteral("/DCIM/Rear"),
        { QStringLiteral("event_20230101_120000_R.avi"), QStringLiteral("motion_20221231_235959_R.mp4"),
            QStringLiteral("alwa_20231399_999999_R.MP4") });
    QString out, err;
    ASSERT_EQ(
        testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("scan"), dir.path() }, &out, &err),
        0)
        << err.toStdString();
    const QString front = dir.path() + QStringLiteral("/DCIM/Front/");
    const QString rear = dir.path() + QStringLiteral("/DCIM/Rear/");
    // At 12:00:00 the event row (2) precedes the alwa row (0), although its folder is Rear;
    // notes.txt gives no row.
    EXPECT_EQ(out,
        QStringLiteral("0\t00000000000000\talwa_20231399_999999_R.MP4\t") + rear
            + QStringLiteral("alwa_20231399_999999_R.MP4\n")
            + QStringLiteral("1\t20221231235959\tmotion_20221231_235959_R.mp4\t") + rear
            + QStringLiteral("motion_20221231_235959_R.mp4\n")
            + QStringLiteral("2\t20230101120000\tevent_20230101_120000_R.avi\t") + rear
            + QStringLiteral("event_20230101_120000_R.avi\n")
            + QStringLiteral("0\t20230101120000\talwa_20230101_120000_F.MP4\t") + front
            + QStringLiteral("alwa_20230101_120000_F.MP4\n"));
    EXPECT_TRUE(err.isEmpty());
}

TEST(ScanCommand, refusesWhatIsNotAFolder)
{
    QTemporaryDir dir;
    createFiles(dir.path(), { QStringLiteral("alwa_20230101_120000_F.MP4") });
    // A file, a missing path and no path at all must end alike: status 2, no output and one line
    // of error text.
    const QStringList argLists[] = {
        { QStringLiteral("scan"), dir.path() + QStringLiteral("/alwa_20230101_120000_F.MP4") },
        { QStringLiteral("scan"), dir.path() + QStringLiteral("/missing") },
        { QStringLiteral("scan") },
    };
    for (const QStringList &args : argLists) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QString out, err;
        EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(), args, &out, &err), 2);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(err.count(u'\n'), 1);
    }
}

// Root reads every folder, so the tool runs as an ordinary user to meet a folder it may not read.
TEST(ScanCommand, skipsAnUnreadableFolder)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (::geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the tool as another user";
    QTemporaryDir dir;
    createFiles(dir.path() + QStringLiteral("/open"), { QStringLiteral("alwa_20230101_120000_F.MP4") });
    createFiles(dir.path() + QStringLiteral("/closed"), { QStringLiteral("alwa_20230101_130000_F.MP4") });
    // QTemporaryDir gives access to its owner alone, so without these rights the other user could
    // not even enter the top folder.
    QFile::setPermissions(dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(dir.path() + QStringLiteral("/open"),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // No rights for others: this is the folder the tool has to pass over.
    QFile::setPermissions(
        dir.path() + QStringLiteral("/closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString out, err;
    // Dropping the supplementary groups matters too, since a group kept from root could still
    // grant access.
    const int status = testsupport::runProgram(setpriv,
        { QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
            QStringLiteral("--clear-groups"), testsupport::toolPath(), QStringLiteral("scan"), dir.path() },
        &out, &err);
    ASSERT_EQ(status, 0) << err.toStdString();
    // The 13:00 recording in the closed folder is missing, yet the status stays 0: an unreadable
    // subfolder does not fail the scan.
    EXPECT_EQ(out,
        QStringLiteral("0\t20230101120000\talwa_20230101_120000_F.MP4\t") + dir.path()
            + QStringLiteral("/open/alwa_20230101_120000_F.MP4\n"));
}

} // namespace

TEST(ScanCommand, escapesTabsNewlinesAndBackslashesOfPaths)
{
    QTemporaryDir dir;
    // The folder name holds a real tab, a real newline and one backslash.
    const QString folder = dir.path() + QStringLiteral("/trip\tone\nday\\2");
    createFiles(folder, { QStringLiteral("alwa_20230101_120000_F.mp4") });
    QString out, err;
    ASSERT_EQ(
        testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("scan"), dir.path() }, &out, &err),
        0)
        << err.toStdString();
    // Here the doubled backslashes stand for the two-character escapes in the output, while the
    // tabs between fields stay raw. A row thus remains one line of four fields whatever the path
    // contains.
    EXPECT_EQ(out,
        QStringLiteral("0\t20230101120000\talwa_20230101_120000_F.mp4\t") + dir.path()
            + QStringLiteral("/trip\\tone\\nday\\\\2/alwa_20230101_120000_F.mp4\n"));
}
