// The clip, share-video and repair flows reached from the real main window, with real recordings
// played by libVLC.
#include "TRVAppDelegate.h"

#include "ClipWriter.h"
#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "MediaRange.h"
#include "TRVClipExportFlow.h"
#include "TRVClipMarks.h"
#include "TRVComposeExportFlow.h"
#include "TRVEvidenceFlows.h"
#include "TRVImpactTicks.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"
#include "TRVPlaybackController.h"
#include "TRVRepairFlow.h"
#include "TRVTexts.h"
#include "TRVTransportBar.h"
#include "TestClips.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The two names below lie 4 s apart, so the second clip starts just where the first one ends.
constexpr double kSeconds = 4.0;
const char *const kFirst = "alwa_20240517_083000_F.mp4";
const char *const kSecond = "alwa_20240517_083004_F.mp4";

// Every test has its own card folder, output folder and settings. The usual order is clip() for
// each file, open() to list them, then play() for a row.
class EvidenceFlowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can take a shown
        // and active window for granted.
        ASSERT_TRUE(m_card.isValid() && m_out.isValid());
        delegate = std::make_unique<TRVAppDelegate>();
        delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
        // The keys that press() sends are shortcuts of the window, and these need it to be active.
        delegate->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->window()));
    }

    void TearDown() override
    {
        // Boxes left open by a test that ended early are dismissed while the window they belong to
        // still exists.
        for (QMessageBox *box : testsupport::visibleMessageBoxes())
            box->done(QMessageBox::Cancel);
        delegate.reset();
    }

    // Makes a small clip on the card. The name matters: the list's order and the recording's start
    // time go by it.
    QString clip(const char *name)
    {
        const QString path = QDir(m_card.path()).filePath(QLatin1String(name));
        EXPECT_TRUE(testsupport::makeTestClip(path, QSize(160, 120), kSeconds, 10));
        return path;
    }

    void open()
    {
        // The spy is in place before the folder is opened, so the reload cannot be missed.
        QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
        delegate->openMediaDirectory(m_card.path());
        ASSERT_TRUE(reloaded.wait(10000));
    }

    void play(int row)
    {
        delegate->changeAndPlay(delegate->mediaListModel()->index(row, TRVMediaListModel::FileColumn));
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                // Row and state are checked together, as the state alone may still belong to the
                // recording played before.
                return delegate->playback()->mediaIndex() == row
                    && delegate->playback()->loadState() == TRVPlaybackController::LoadState::Started;
            },
            20000));
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(delegate->window(), key, modifiers);
    }

    const TRVImpactTicks *ticks() const
    {
        return delegate->window()->findChild<TRVTransportBar *>()->impactTicks();
    }

    // Declared before the delegate, so the settings exist first and outlive it.
    testsupport::IsolatedSettings m_settings;
    QTemporaryDir m_card;
    QTemporaryDir m_out;
    std::unique_ptr<TRVAppDelegate> delegate;
};

// I in one recording and O in the next: each mark drawn on the slider of its own recording (as a
// moment of the camera's clock, not a slider value); Ctrl+E exports exactly that stretch; the menu
// item clears the marks.
TEST_F(EvidenceFlowsTest, MarksAcrossRecordingsAreDrawnExportedAndCleared)
{
    clip(kFirst);
    clip(kSecond);
    open();
    // Marks are moments in milliseconds of the camera's clock; subtracting this start turns them
    // into places within a recording.
    const qint64 firstStart = *recordingStartMs(*delegate->mediaListModel()->mediaAtRow(0));

    play(0);
    press(Qt::Key_I);
    // Checked before it is dereferenced on the next line, as a mark that was not set has no value.
    ASSERT_TRUE(delegate->evidence()->clipMarks()->start());
    const qint64 start = *delegate->evidence()->clipMarks()->start();
    EXPECT_GE(start, firstStart);
    // A mark 1 s into the recording gives 1000 / 4000 = 0.25 on the slider.
    EXPECT_NEAR(ticks()->clipStart(), double(start - firstStart) / (kSeconds * 1000), 0.01);
    // A negative value means that no such mark is drawn on this recording's slider.
    EXPECT_LT(ticks()->clipEnd(), 0.0);

    play(1);
    EXPECT_LT(ticks()->clipStart(), 0.0) << "the start lies in the first recording";
    press(Qt::Key_O);
    ASSERT_TRUE(delegate->evidence()->clipMarks()->end());
    const qint64 end = *delegate->evidence()->clipMarks()->end();
    EXPECT_GE(end, firstStart + 4000);
    // The second recording begins 4000 ms after the first, so that is taken off as well: an end
    // 5000 ms after firstStart is drawn at 1000 / 4000 = 0.25.
    EXPECT_NEAR(ticks()->clipEnd(), double(end - firstStart - 4000) / (kSeconds * 1000), 0.01);

    press(Qt::Key_E, Qt::ControlModifier);
    TRVClipExportFlow *flow = delegate->evidence()->clipExportFlow();
    // The key is handled before press() returns, so the flow has to be busy already, even though
    // its folder dialog may appear later.
    ASSERT_TRUE(flow->isBusy());
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return flow->folderDialog() && flow->folderDialog()->isVisible(); }));
    QSignalSpy finished(flow, &TRVClipExportFlow::finished);
    flow->chooseFolder(m_out.path());
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(finished.first().at(0).toBool()) << qPrintable(finished.first().at(1).toString());
    QFile manifest(QDir(m_out.path()).filePath(QStringLiteral("clip.json")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonObject range
        = QJsonDocument::fromJson(manifest.readAll()).object().value(QLatin1String("range")).toObject();
    // Compared as text in the manifest's own form, so the exported range has to match the marks to
    // the precision that clockText writes.
    EXPECT_EQ(range.value(QLatin1String("from")).toString(), clockText(start));
    EXPECT_EQ(range.value(QLatin1String("to")).toString(), clockText(end));

    QAction *clear = delegate->window()->findChild<QAction *>(QStringLiteral("clearClipMarks"));
    ASSERT_TRUE(clear);
    clear->trigger();
    // Clearing has to reach the slider too, not only the stored marks.
    EXPECT_TRUE(delegate->evidence()->clipMarks()->isEmpty());
    EXPECT_LT(ticks()->clipStart(), 0.0);
    EXPECT_LT(ticks()->clipEnd(), 0.0);
}

// I and O belong to a focused text field, as the other single keys do.
TEST_F(EvidenceFlowsTest, MarkKeysYieldToATextField)
{
    clip(kFirst);
    open();
    play(0);
    // The central widget is the parent and deletes the field along with the window.
    auto *field = new QLineEdit(delegate->window()->centralWidget());
    field->show();
    field->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
    // Sent to the field and not to the window, as the keys of a user who is typing would be.
    QTest::keyClick(field, Qt::Key_I);
    QTest::keyClick(field, Qt::Key_O);
    EXPECT_TRUE(delegate->evidence()->clipMarks()->isEmpty());
    // The letters have to arrive as text; empty marks alone would also result if the keys had been
    // lost.
    EXPECT_EQ(field->text(), QStringLiteral("io"));
}

// Without marks, Export Video opens its dialog over the playing recording.
TEST_F(EvidenceFlowsTest, ExportVideoOpensItsDialog)
{
    clip(kFirst);
    open();
    play(0);
    press(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    TRVComposeExportFlow *flow = delegate->evidence()->composeExportFlow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow->dialog() && flow->dialog()->isVisible(); }));
    // Closes the dialog without exporting, so it is not left open when the window goes.
    flow->dialog()->reject();
}

// A recording cut by power loss: its row is marked, and a load that fails asks the repair question
// instead of the generic failure.
TEST_F(EvidenceFlowsTest, ADamagedRecordingAsksForRepairNotTheGenericAlert)
{
    const QString healthy = clip(kFirst);
    QFile source(healthy);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile cut(QDir(m_card.path()).filePath(QLatin1String(kSecond)));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The copy keeps the first two thirds, for example 60000 of 90000 bytes, and loses the end, as
    // a file does whose writing was cut short.
    ASSERT_EQ(cut.write(bytes.left(bytes.size() * 2 / 3)), bytes.size() * 2 / 3);
    // Closing writes out what is still buffered, so the scan started by open() sees the whole cut
    // file.
    cut.close();
    open();
    // The damage is looked for after the list has loaded, so the mark may come some time later.
    EXPECT_TRUE(testsupport::waitUntil([&] { return delegate->mediaListModel()->isDamaged(1); }, 30000));

    QSignalSpy failed(delegate->playback(), &TRVPlaybackController::loadFailed);
    delegate->changeAndPlay(delegate->mediaListModel()->index(1, TRVMediaListModel::FileColumn));
    // The failure may already have come during changeAndPlay, and wait() only answers to a signal
    // that is still to come. So the count is tried first.
    ASSERT_TRUE(failed.count() > 0 || failed.wait(20000));
    ASSERT_TRUE(testsupport::waitUntil([] { return !testsupport::visibleMessageBoxes().isEmpty(); }));
    const QList<QMessageBox *> boxes = testsupport::visibleMessageBoxes();
    // Exactly one box: the repair question must take the place of the generic alert, not join it.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first(), delegate->evidence()->repairFlow()->messageBox());
    EXPECT_TRUE(boxes.first()->text().contains(trText("repair.ask"))
        || boxes.first()->informativeText().contains(trText("repair.ask")));

    // Repaired into a folder of the user's: the row offers the copy, which then plays.
    TRVRepairFlow *flow = delegate->evidence()->repairFlow();
    // Both outcomes are watched, so that a repair that fails ends the wait below at once and its
    // message can be printed.
    QSignalSpy repaired(flow, &TRVRepairFlow::repaired);
    QSignalSpy failedRepair(flow, &TRVRepairFlow::failed);
    boxes.first()->defaultButton()->click();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return flow->folderDialog() && flow->folderDialog()->isVisible(); }));
    flow->folderDialog()->setDirectory(m_out.path());
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog *>(flow->folderDialog())->accept();
    ASSERT_TRUE(testsupport::waitUntil([&] { return repaired.count() + failedRepair.count() > 0; }, 60000));
    // value() gives an empty entry when there was no failure, so the message can be built in
    // either case.
    ASSERT_EQ(repaired.count(), 1) << qPrintable(failedRepair.value(0).value(1).toString());
    const QString copy = repaired.first().at(1).toString();
    EXPECT_EQ(delegate->mediaListModel()->repairedCopy(1), copy);
    for (QMessageBox *box : testsupport::visibleMessageBoxes())
        box->done(QMessageBox::Ok);

    QMenu *menu = delegate->window()->findChild<TRVMediaListView *>()->menuForRow(1);
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    // The first entry of the damaged row's menu has to be the one that plays the repaired copy.
    menu->actions().first()->trigger();
    // Reads the path from the model at the playing row. It is empty when there is no such
    // recording, so the wait goes on instead of using a null pointer.
    const auto playingPath = [&] {
        const TRVMediaPtr media
            = delegate->mediaListModel()->mediaAtRow(int(delegate->playback()->mediaIndex()));
        return media ? QFileInfo(media->path()).absoluteFilePath() : QString();
    };
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The copy lies in the output folder and the damaged file on the card, so the path
            // tells which of the two plays. Both sides are made absolute, as they may be written
            // differently.
            return playingPath() == QFileInfo(copy).absoluteFilePath()
                && delegate->playback()->loadState() == TRVPlaybackController::LoadState::Started;
        },
        20000))
        << qPrintable(playingPath());
}

} // namespace
