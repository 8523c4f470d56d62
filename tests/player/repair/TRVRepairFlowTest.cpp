// The viewer's repair of a recording that was not closed, driven as the user would: the question,
// the folder, the progress, the result; with real recordings made by ffmpeg.
#include "TRVRepairFlow.h"

#include "MovieLength.h"
#include "TRVTexts.h"
#include "TestClips.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Leaves the first two thirds of the source in the target, as if recording had stopped midway.
// False means a file could not be opened or the write came up short.
bool cutCopy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QFile out(to);
    // Whole bytes, rounded down: 1000 bytes keep 666. An index written at the end of the file is
    // lost with the rest.
    const qint64 kept = bytes.size() * 2 / 3;
    return out.open(QIODevice::WriteOnly) && out.write(bytes.left(kept)) == kept;
}

// Compares the whole label exactly. Gives null when no label matches or the match is not a
// QPushButton.
QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

// Gives each test its own card folder with one healthy and one cut recording, plus a separate home
// folder, so nothing carries over between tests.
class RepairFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_card.isValid() && m_home.isValid());
        m_damaged = m_card.filePath(QStringLiteral("alwa_20240517_083100_F.mp4"));
        // The healthy clip is named one minute before the damaged one, which is cut from it. It
        // stays on the card as the reference for the repair.
        const QString healthy = m_card.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"));
        ASSERT_TRUE(testsupport::makeTestClip(healthy, QSize(160, 120), 2.0, 30, true));
        ASSERT_TRUE(cutCopy(healthy, m_damaged));
        m_window.resize(640, 480);
        m_window.show();
        // This folder does not exist yet, and the test that answers No relies on that.
        m_flow.setSuggestedFolder(m_home.filePath(QStringLiteral("Videos/Repaired")));
    }

    // Polls because the box may appear only after events have run. On a timeout it returns the
    // last pointer seen, possibly null, so callers check it before use.
    QMessageBox *openBox() const
    {
        QMessageBox *box = nullptr;
        testsupport::waitUntil([&] {
            box = m_flow.messageBox();
            return box && box->isVisible();
        });
        return box;
    }

    QTemporaryDir m_card;
    QTemporaryDir m_home;
    QString m_damaged;
    QWidget m_window;
    // Declared last because it takes the window's address. Members are destroyed in reverse order,
    // so the flow goes first and the temporary folders are removed last.
    TRVRepairFlow m_flow { &m_window };
};

} // namespace

TEST(TRVRepairFlowNames, CopyGoesToTheUsersVideosFolderUnderItsOwnName)
{
    EXPECT_EQ(TRVRepairFlow::defaultFolder(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation))
            .filePath(QStringLiteral("Repaired")));
    QTemporaryDir dir;
    // Only the name matters here: the path need not exist, and the upper-case extension must
    // survive.
    const QString damaged = QStringLiteral("/card/Normal/alwa_20240517_083100_F.MP4");
    EXPECT_EQ(TRVRepairFlow::outputPathIn(dir.path(), damaged),
        dir.filePath(QStringLiteral("alwa_20240517_083100_F_repaired.MP4")));
    // Once the plain name is taken, the next copy gets a number before the extension instead of
    // overwriting the first.
    testsupport::touchFile(dir.path(), QStringLiteral("alwa_20240517_083100_F_repaired.MP4"));
    EXPECT_EQ(TRVRepairFlow::outputPathIn(dir.path(), damaged),
        dir.filePath(QStringLiteral("alwa_20240517_083100_F_repaired (2).MP4")));
}

TEST_F(RepairFlowTest, AsksRepairsIntoTheChosenFolderAndTells)
{
    QSignalSpy repaired(&m_flow, &TRVRepairFlow::repaired);
    QSignalSpy finished(&m_flow, &TRVRepairFlow::finished);
    m_flow.offerRepair(m_damaged);
    QMessageBox *question = openBox();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("This recording was not closed properly. Repair a copy?"));
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    QPushButton *repair = buttonWithText(question, trText("repair.repair"));
    ASSERT_NE(repair, nullptr);
    QTest::mouseClick(repair, Qt::LeftButton);

    ASSERT_TRUE(
        testsupport::waitUntil([&] { return m_flow.folderDialog() && m_flow.folderDialog()->isVisible(); }));
    QFileDialog *dialog = m_flow.folderDialog();
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(m_flow.suggestedFolder()).absolutePath());
    // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept(); // the "Choose" button

    // The signal may already have arrived, and wait() would then wait for a second one, so the
    // count is checked first.
    ASSERT_TRUE(repaired.count() == 1 || repaired.wait(60000));
    const QString copy = repaired.first().at(1).toString();
    EXPECT_EQ(
        copy, QDir(m_flow.suggestedFolder()).filePath(QStringLiteral("alwa_20240517_083100_F_repaired.mp4")));
    EXPECT_EQ(readMovieHeader(copy).index, MovieIndex::Complete);
    QMessageBox *result = openBox();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->icon(), QMessageBox::Information);
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("Repaired copy saved")))
        << result->text().toStdString();
    // Either outcome is fine: the progress dialog may be gone or merely hidden.
    EXPECT_TRUE(!m_flow.progressDialog() || !m_flow.progressDialog()->isVisible());
    QTest::keyClick(result, Qt::Key_Return);
    ASSERT_TRUE(finished.count() == 1 || finished.wait());
    EXPECT_FALSE(m_flow.isBusy());
    // The card's folder holds what it held.
    EXPECT_EQ(QDir(m_card.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(RepairFlowTest, NoOnTheQuestionWritesNothing)
{
    QSignalSpy finished(&m_flow, &TRVRepairFlow::finished);
    QSignalSpy cancelled(&m_flow, &TRVRepairFlow::cancelled);
    m_flow.offerRepair(m_damaged);
    QMessageBox *question = openBox();
    ASSERT_NE(question, nullptr);
    // Escape stands for the No answer, so the flow must report a cancel as well as its end.
    QTest::keyClick(question, Qt::Key_Escape);
    ASSERT_TRUE(finished.count() == 1 || finished.wait());
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(m_flow.folderDialog(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(m_flow.suggestedFolder()));
}

TEST_F(RepairFlowTest, NoReferenceIsToldAndNothingWritten)
{
    // Without the healthy clip the damaged one has no neighbour to be repaired from. The question
    // and the folder dialog still come first, and the failure is told after them.
    ASSERT_TRUE(QFile::remove(m_card.filePath(QStringLiteral("alwa_20240517_083000_F.mp4"))));
    QSignalSpy failed(&m_flow, &TRVRepairFlow::failed);
    m_flow.offerRepair(m_damaged);
    QMessageBox *question = openBox();
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(buttonWithText(question, trText("repair.repair")), Qt::LeftButton);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return m_flow.folderDialog() && m_flow.folderDialog()->isVisible(); }));
    static_cast<QDialog *>(m_flow.folderDialog())->accept();
    ASSERT_TRUE(failed.count() == 1 || failed.wait(60000));
    QMessageBox *result = openBox();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->icon(), QMessageBox::Warning);
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("The recording could not be repaired")))
        << result->text().toStdString();
    // Holds whether the folder was never created or was created and left empty.
    EXPECT_TRUE(QDir(m_flow.suggestedFolder()).isEmpty());
    result->close();
}
