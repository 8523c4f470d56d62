/*
 * Takes TRVClipExportFlow through its exchange with the user: a range or an impact is requested,
 * the folder dialog is answered, and the finished signal, the alert and the files are checked. The
 * fixture holds one window, one flow and one temporary folder for each test. The order matters:
 * the export call opens the dialog, choose() answers it, and only then can finished arrive. The
 * first argument of finished tells success. Alerts and the progress sheet are polled, because they
 * need not change at the moment the signal comes.
 */
#include "TRVClipExportFlow.h"
#include "ClipFixture.h"
#include "IsolatedSettings.h"
#include "MovieLength.h"
#include "TRVMediaList.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using clipfixture::at;

namespace {

class ClipExportFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(clipfixture::card().isEmpty());
        m_window.resize(800, 600);
        m_window.show();
        m_flow.setLibrary(clipfixture::card(), TRVMediaList::scanFolder(clipfixture::card()));
    }
    ~ClipExportFlowTest() override
    {
        // The destructor body runs before the members are destroyed, so the window and its boxes
        // still exist here.
        for (QMessageBox *box : m_window.findChildren<QMessageBox *>())
            box->done(0);
    }

    // Answers the folder dialog the flow opened, as the user's choice does.
    void choose(const QString &folder)
    {
        // Emitting fileSelected stands in for a click in the dialog. A failed ASSERT leaves only
        // this helper, and the calling test goes on.
        QFileDialog *dialog = m_flow.folderDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([dialog] { return dialog->isVisible(); }));
        emit dialog->fileSelected(folder);
    }

    QString alertText() const
    {
        // Only a visible box counts. With none the result is empty, so callers can poll until the
        // wanted words appear.
        for (QMessageBox *box : m_window.findChildren<QMessageBox *>()) {
            if (box->isVisible())
                return box->text() + QLatin1Char('\n') + box->informativeText();
        }
        return {};
    }

    testsupport::IsolatedSettings m_settings;
    // The flow takes the window's address, so the window is declared first and outlives it.
    QWidget m_window;
    TRVClipExportFlow m_flow { &m_window };
    QTemporaryDir m_dir;
};

TEST_F(ClipExportFlowTest, RefusesTheCardsOwnVolumeWithTheReason)
{
    // The root is the parent of the card folder, so "clips" lies beside the card folder but still
    // under the root.
    m_flow.setCardRoot(QFileInfo(clipfixture::card()).absolutePath());
    QSignalSpy finished(&m_flow, &TRVClipExportFlow::finished);
    ASSERT_TRUE(m_flow.exportRange(at(29, 31), at(29, 33)));
    choose(QFileInfo(clipfixture::card()).absolutePath() + QStringLiteral("/clips"));
    // The signal may already have come during choose(). wait() sees only new emissions, so the
    // count is tested first.
    ASSERT_TRUE(finished.count() == 1 || finished.wait());
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return alertText().contains(QLatin1String("card is evidence")); }));
    // The refusal must come before the target folder is created.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(clipfixture::card()).absolutePath() + QStringLiteral("/clips")));
    EXPECT_FALSE(m_flow.isBusy());
}

TEST_F(ClipExportFlowTest, ExportsTheMarksWithProgressAndSaysWhereItStarts)
{
    QSignalSpy finished(&m_flow, &TRVClipExportFlow::finished);
    // The start mark is half a second past 08:29:35. The clip begins at the keyframe at 08:29:35,
    // hence 0.5 s in the alert and 082935 in the file name.
    ASSERT_TRUE(m_flow.exportRange(at(29, 35, 500), at(29, 45)));
    EXPECT_FALSE(m_flow.exportRange(at(29, 35), at(29, 45))); // one at a time
    choose(m_dir.path());
    // A quick export can finish between two polls, so a finished signal also ends this wait.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return m_flow.progressSheet() != nullptr || finished.count() == 1; }));
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return alertText().contains(QLatin1String("0.5 s before the mark, at the previous keyframe"));
    }));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("alwa_20240517_082935_F.mp4"))));
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("clip.json"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_flow.progressSheet() == nullptr; }));
}

TEST_F(ClipExportFlowTest, CancelOnTheSheetLeavesNothing)
{
    // The work waits at its first step until the test has pressed Cancel.
    QSemaphore gate;
    const TRVLengthLookup lengths = movieHeaderLengths();
    // Each call takes the permit and hands it back, so the single release below lets this call and
    // all later ones through.
    m_flow.setLengthLookup([&](const TRVMedia &media) {
        gate.acquire();
        gate.release();
        return lengths(media);
    });
    QSignalSpy finished(&m_flow, &TRVClipExportFlow::finished);
    ASSERT_TRUE(m_flow.exportRange(at(29, 30), at(29, 49)));
    choose(m_dir.path());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return m_flow.progressSheet() != nullptr && m_flow.progressSheet()->isVisible(); }));
    auto *cancel = m_flow.progressSheet()->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Released only after the click, so the cancel is already in place when the work moves on.
    gate.release();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    ASSERT_TRUE(testsupport::waitUntil([&] { return alertText().contains(QLatin1String("cancelled")); }));
    // Hidden entries count too, so a leftover partial file with a dot name would fail the test.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(ClipExportFlowTest, AroundAnImpactTakesTheProgramSettings)
{
    QSettings().setValue(QStringLiteral("clip/secondsBeforeImpact"), 3);
    QSettings().setValue(QStringLiteral("clip/secondsAfterImpact"), 1);
    QSignalSpy finished(&m_flow, &TRVClipExportFlow::finished);
    ASSERT_TRUE(m_flow.exportAroundImpact(at(29, 36)));
    choose(m_dir.path());
    ASSERT_TRUE(finished.count() == 1 || finished.wait(60000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // 08:29:33 to 08:29:37, front only (the rear starts at 08:29:40).
    EXPECT_EQ(
        clipfixture::probedFrames(m_dir.filePath(QStringLiteral("alwa_20240517_082933_F.mp4"))), 4 * 30 + 1);
}

TEST_F(ClipExportFlowTest, ClosingTheFolderDialogEndsTheFlow)
{
    QSignalSpy finished(&m_flow, &TRVClipExportFlow::finished);
    ASSERT_TRUE(m_flow.exportRange(at(29, 31), at(29, 33)));
    ASSERT_NE(m_flow.folderDialog(), nullptr);
    m_flow.folderDialog()->reject();
    ASSERT_TRUE(finished.count() == 1 || finished.wait());
    EXPECT_FALSE(m_flow.isBusy());
    // A second request is accepted only if the closed dialog left the flow idle.
    EXPECT_TRUE(m_flow.exportRange(at(29, 31), at(29, 33)));
}

} // namespace
