/*
 * Drives the compose export as a user would: begin() gets a library and a range, the dialog's
 * controls are set by object name, and Ok or Escape is pressed. The outcome is read from the
 * finished and progressChanged signals, the message boxes and the files on disk. The clips are
 * made once and shared, while the window and the scanned library belong to a single test. Work
 * goes on after Ok returns, so the tests wait on a signal before they look at the result.
 */
#include "TRVComposeExportFlow.h"
#include "ClipMaker.h"
#include "MediaRange.h"
#include "TRVMediaList.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Parsing gives a local time, and changing the spec afterwards keeps the written digits and only
// alters how they are read. So 08:29:01 stays 08:29:01 in UTC on a machine in any zone.
qint64 clockMs(const QString &text)
{
    QDateTime clock = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    clock.setTimeSpec(Qt::UTC); // the camera's clock, read as UTC
    return clock.toMSecsSinceEpoch();
}

// Searches all descendants and skips hidden boxes, so one that was dismissed but still exists
// doesn't count. Null means that no box is showing under this widget.
QMessageBox *shownBox(QWidget *window)
{
    for (QMessageBox *box : window->findChildren<QMessageBox *>())
        if (box->isVisible())
            return box;
    return nullptr;
}

class ComposeExportFlowTest : public ::testing::Test
{
protected:
    // The two clips start at the same second and last 6 s, so the recordings cover 08:29:00 to
    // 08:29:06. The ranges used below lie inside that, except the one meant to be refused.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/torva-tests-composeflow-XXXXXX"));
        ASSERT_TRUE(folder->isValid());
        for (const char *name : { "alwa_20240517_082900_F.mp4", "alwa_20240517_082900_R.mp4" }) {
            ClipOptions options;
            options.durationSeconds = 6;
            options.width = 640;
            options.height = 360;
            // Sound goes into the front clip alone; the name decides it.
            options.withAudio = QByteArray(name).contains("_F");
            QString error;
            const QString path = folder->filePath(QString::fromLatin1(name));
            ASSERT_TRUE(makeClip(path, options, &error)) << error.toStdString();
            // 60 default samples over 6 s make ten a second.
            ASSERT_TRUE(injectTelemetry(path, QVector<TelemetrySample>(60), &error)) << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        // Scanned afresh for each test. The count must stay 2 even after an earlier test has left
        // its share.mp4 or a subfolder here.
        library = TRVMediaList::scanFolder(folder->path());
        ASSERT_EQ(library.size(), 2);
    }

    // The dialog's controls by their names.
    struct Controls
    {
        QComboBox *layoutCombo = nullptr;
        QComboBox *cornerCombo = nullptr;
        QComboBox *sizeCombo = nullptr;
        QCheckBox *captionCheck = nullptr;
        QLineEdit *outputEdit = nullptr;
        QLabel *rangeLabel = nullptr;
        QLabel *zoneLabel = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    // A control whose name isn't found comes back null, so renaming one in the dialog breaks the
    // tests here.
    Controls *ui(TRVComposeExportFlow &flow)
    {
        // One static object serves every call: a later call overwrites what an earlier returned
        // pointer shows. Call again after each begin() to get the pointers of the current dialog.
        static Controls found;
        QDialog *dialog = flow.dialog();
        found.layoutCombo = dialog->findChild<QComboBox *>(QStringLiteral("layoutCombo"));
        found.cornerCombo = dialog->findChild<QComboBox *>(QStringLiteral("cornerCombo"));
        found.sizeCombo = dialog->findChild<QComboBox *>(QStringLiteral("sizeCombo"));
        found.captionCheck = dialog->findChild<QCheckBox *>(QStringLiteral("captionCheck"));
        found.outputEdit = dialog->findChild<QLineEdit *>(QStringLiteral("outputEdit"));
        found.rangeLabel = dialog->findChild<QLabel *>(QStringLiteral("rangeLabel"));
        found.zoneLabel = dialog->findChild<QLabel *>(QStringLiteral("zoneLabel"));
        found.buttonBox = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        return &found;
    }

    static QTemporaryDir *folder;
    // Outlives the flow, which is a local of the test body and is destroyed before the fixture's
    // members.
    QMainWindow window;
    QVector<TRVMediaPtr> library;
};

QTemporaryDir *ComposeExportFlowTest::folder = nullptr;

TEST_F(ComposeExportFlowTest, TheDialogShowsTheRangeAndTheZoneAndOffersTheCornerOnlyForTheInset)
{
    TRVComposeExportFlow flow(&window);
    ASSERT_TRUE(flow.begin(library, clockMs(QStringLiteral("2024-05-17 08:29:01")),
        clockMs(QStringLiteral("2024-05-17 08:29:05"))));
    Controls *controls = ui(flow);
    QTRY_VERIFY(flow.dialog()->isVisible());
    EXPECT_TRUE(controls->rangeLabel->text().contains(QStringLiteral("2024-05-17 08:29:01")));
    // The length of the range: 08:29:05 less 08:29:01 is 4 seconds.
    EXPECT_TRUE(controls->rangeLabel->text().contains(QStringLiteral("0:04")));
    // The fixture writes no settings file beside the clips, and the label is expected to name the
    // computer's zone in that case.
    EXPECT_TRUE(controls->zoneLabel->text().contains(QStringLiteral("this computer's zone")))
        << controls->zoneLabel->text().toStdString();
    EXPECT_TRUE(controls->cornerCombo->isEnabled());
    controls->layoutCombo->setCurrentIndex(1); // side by side
    EXPECT_FALSE(controls->cornerCombo->isEnabled());
    controls->layoutCombo->setCurrentIndex(0);
    EXPECT_TRUE(controls->cornerCombo->isEnabled());
    // The suggested file name carries the start of the range, 08:29:01, as 082901.
    EXPECT_TRUE(controls->outputEdit->text().endsWith(QStringLiteral("torva_20240517_082901.mp4")));
    // Escape leaves without making anything.
    QTest::keyClick(flow.dialog(), Qt::Key_Escape);
    QTRY_VERIFY(!flow.dialog()->isVisible());
    EXPECT_FALSE(flow.isRunning());
}

TEST_F(ComposeExportFlowTest, MakesTheVideoOffTheMainThreadWithProgressAndTellsTheResult)
{
    TRVComposeExportFlow flow(&window);
    QSignalSpy finished(&flow, &TRVComposeExportFlow::finished);
    QSignalSpy progress(&flow, &TRVComposeExportFlow::progressChanged);
    ASSERT_TRUE(flow.begin(library, clockMs(QStringLiteral("2024-05-17 08:29:01")),
        clockMs(QStringLiteral("2024-05-17 08:29:05"))));
    Controls *controls = ui(flow);
    const QString output = folder->filePath(QStringLiteral("share.mp4"));
    controls->outputEdit->setText(output);
    controls->sizeCombo->setCurrentIndex(2); // 854 x 480
    controls->cornerCombo->setCurrentIndex(0);
    // The main thread keeps turning while the work runs: a timer of the window fires meanwhile.
    int ticks = 0;
    // A zero interval fires on each turn of the event loop, so a single tick is enough to show
    // that the loop ran during the wait.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    controls->buttonBox->button(QDialogButtonBox::Ok)->click();
    // click() returns after its slots have run, so the flow must already count as running here,
    // before the event loop turns again.
    EXPECT_TRUE(flow.isRunning());
    EXPECT_TRUE(flow.progressSheet()->isVisible());
    EXPECT_FALSE(flow.progressSheet()->isModal());
    // wait() counts only a signal that arrives during the wait. Work done inside click() would
    // have emitted too early and failed here.
    ASSERT_TRUE(finished.wait(120000));
    ticker.stop();
    // The signal's arguments are success and then the message, which is printed if the export
    // failed.
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << finished.at(0).at(1).toString().toStdString();
    EXPECT_GT(ticks, 0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    EXPECT_FALSE(flow.progressSheet()->isVisible());
    EXPECT_TRUE(QFileInfo(output).size() > 0);
    QMessageBox *box = shownBox(&window);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("share.mp4")));
    box->accept();

    // Asked again for the same file: refused with the reason, the file kept.
    const qint64 size = QFileInfo(output).size();
    // The same flow object is used a second time, so it must accept a new begin() after a finished
    // run.
    ASSERT_TRUE(flow.begin(library, clockMs(QStringLiteral("2024-05-17 08:29:01")),
        clockMs(QStringLiteral("2024-05-17 08:29:05"))));
    controls = ui(flow);
    controls->outputEdit->setText(output);
    controls->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(flow.isRunning());
    // This refusal is looked for under the dialog, whereas the result of a finished run was looked
    // for under the window.
    QTRY_VERIFY(shownBox(flow.dialog()) != nullptr);
    EXPECT_TRUE(shownBox(flow.dialog())->informativeText().contains(QStringLiteral("exists")));
    EXPECT_EQ(QFileInfo(output).size(), size);
}

TEST_F(ComposeExportFlowTest, CancelOnTheSheetLeavesNothing)
{
    TRVComposeExportFlow flow(&window);
    QSignalSpy finished(&flow, &TRVComposeExportFlow::finished);
    QSignalSpy progress(&flow, &TRVComposeExportFlow::progressChanged);
    ASSERT_TRUE(flow.begin(library, clockMs(QStringLiteral("2024-05-17 08:29:00")),
        clockMs(QStringLiteral("2024-05-17 08:29:06"))));
    // A folder of its own lets the test demand that it be wholly empty afterwards, hidden files
    // included.
    const QString out = folder->filePath(QStringLiteral("cancel"));
    ASSERT_TRUE(QDir().mkpath(out));
    ui(flow)->outputEdit->setText(out + QStringLiteral("/share.mp4"));
    ui(flow)->buttonBox->button(QDialogButtonBox::Ok)->click();
    // Waiting for the first progress makes sure that Cancel is pressed after the work has begun.
    ASSERT_TRUE(progress.wait(60000));
    QPushButton *cancel = flow.progressSheet()->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    // The result may have come during the progress wait or the click. Waiting then would sit out
    // the full minute for a second signal, so the spy is checked first.
    if (finished.isEmpty()) {
        ASSERT_TRUE(finished.wait(60000));
    }
    // Either the cancel came in time (nothing left) or the work was already whole.
    if (!finished.at(0).at(0).toBool()) {
        EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("cancelled"));
        EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(shownBox(&window), nullptr); // the user knows: no alert
    }
}

TEST_F(ComposeExportFlowTest, ARangeWithoutRecordingsIsRefusedWithItsReason)
{
    TRVComposeExportFlow flow(&window);
    QString why;
    // The clips end at 08:29:06, so nothing overlaps 10:00:00. The reason must reach both the
    // caller, through the last argument, and the user, through a box on the window.
    EXPECT_FALSE(flow.begin(library, clockMs(QStringLiteral("2024-05-17 10:00:00")),
        clockMs(QStringLiteral("2024-05-17 10:00:05")), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("no recording covers"))) << why.toStdString();
    QTRY_VERIFY(shownBox(&window) != nullptr);
    // The dialog must exist even after a refusal, since it is asked for its visibility.
    EXPECT_FALSE(flow.dialog()->isVisible());
}

} // namespace
