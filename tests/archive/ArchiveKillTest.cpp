#include "ArchiveFixtures.h"

#include "LibraryLayout.h"
#include "TRVLibraryIndex.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace archivetest;

namespace {

// Every row of the index is a whole file with its hash, and SQLite finds the index whole.
QString indexIsWhole(const QString &library)
{
    TRVLibraryIndex index(library);
    QString error;
    if (!index.open(&error))
        return error;
    if (index.integrityCheck() != QLatin1String("ok"))
        return QStringLiteral("integrity: ") + index.integrityCheck();
    for (const LibraryRecording &row : index.recordings())
        if (sha256Hex(index.absolutePath(row.path)) != row.sha256)
            return QStringLiteral("the file of %1 is not the one verified").arg(row.path);
    return {};
}

} // namespace

TEST(ArchiveKill, KilledAtRandomMomentsTheLibraryStaysWholeAndTheNextBackupEndsVerified)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/torva-tests-archive-kill-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString card = dir.path() + QStringLiteral("/card");
    const QString library = dir.path() + QStringLiteral("/library");
    ASSERT_EQ(writeGeneratedCard(card, 16, 96 * 1024).size(), 16);

    // How long one whole backup takes here, so the kills spread over all of it on any machine.
    const QString tool = testsupport::toolPath();
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(testsupport::runProgram(
                  tool, { QStringLiteral("backup"), card, dir.path() + QStringLiteral("/measure") }),
        0);
    qint64 wholeRunUs = std::max<qint64>(2000, timer.nsecsElapsed() / 1000);

    QRandomGenerator random(20240517);
    int killedMidway = 0;
    bool startOver = true;
    for (int round = 0; round < 400 && killedMidway < 50; ++round) {
        // A run that got to its end leaves nothing to do: the library starts over, so that the first
        // copies are hit as often as the last.
        if (startOver)
            QDir(library).removeRecursively();
        QProcess backup;
        backup.setProgram(tool);
        backup.setArguments({ QStringLiteral("backup"), card, library });
        QElapsedTimer roundTimer;
        roundTimer.start();
        backup.start();
        ASSERT_TRUE(backup.waitForStarted());
        QThread::usleep(random.bounded(quint64(wholeRunUs)));
        ::kill(pid_t(backup.processId()), SIGKILL);
        ASSERT_TRUE(backup.waitForFinished(60000));
        const bool killed = backup.exitStatus() == QProcess::CrashExit;
        // A run that ended before its kill shows how long a whole one takes now (the measure may
        // have met a busy disk).
        if (!killed)
            wholeRunUs = std::max<qint64>(2000, std::min(wholeRunUs, roundTimer.nsecsElapsed() / 1000));
        killedMidway += killed;
        startOver = !killed;
        if (QFileInfo::exists(library + QLatin1Char('/') + QLatin1String(kLibraryIndexName))) {
            const QString whole = indexIsWhole(library);
            ASSERT_TRUE(whole.isEmpty()) << "round " << round << ": " << whole.toStdString();
        }
    }
    EXPECT_GE(killedMidway, 50);

    QString out, err;
    ASSERT_EQ(testsupport::runProgram(tool, { QStringLiteral("backup"), card, library }, &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(libraryHoldsCard(card, library).toStdString(), "");
    EXPECT_EQ(indexIsWhole(library).toStdString(), "");
}
