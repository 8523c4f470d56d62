// The loaded recording's drive in the real main window: the other recordings on the real map page,
// a click there that loads another recording, the impact ticks and the jumps between impacts
// across recordings, the list's marks, and the exported track read back by gpsbabel.
#include "TRVAppDelegate.h"

#include "ClipMaker.h"
#include "CustomWindow.h"
#include "DemoDrive.h"
#include "GraphView.h"
#include "IsolatedSettings.h"
#include "MainWindowViews.h"
#include "NativePath.h"
#include "TRVClipExportFlow.h"
#include "TRVDriveController.h"
#include "TRVEvidenceFlows.h"
#include "TRVImpactMarker.h"
#include "TRVImpactTicks.h"
#include "TRVMapPage.h"
#include "TRVMediaListModel.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVTexts.h"
#include "TRVVideoView.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"
#include "TransportControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Four recordings of one drive, back to back; the knock is in the third one, 3 s in.
const char *const kNames[] = { "alwa_20240517_082930_F.mp4", "alwa_20240517_082936_F.mp4",
    "alwa_20240517_082942_F.mp4", "alwa_20240517_082948_F.mp4" };
// The names above lie 6 s apart, so clips of this length leave no gap and no overlap: the drive
// runs from 08:29:30 to 08:29:54.
constexpr int kSeconds = 6;
// Rows count from 0, so this is the third name. Its impact comes 2 * 6 + 3 = 15 s after the
// drive's start, at 08:29:45.
constexpr int kImpactRow = 2;

// The folders that the tests of the suite share, so that the clips are made once. The tests only
// read them and write their own output to temporary folders of their own. Deleting the struct
// removes everything below root.
struct Folders
{
    QTemporaryDir root;
    QString good, malformed, oddName;
};
Folders *g_folders = nullptr;

// Returns void because the ASSERT macros need it; a failed one leaves only this function, not its
// caller. A malformedRow of -1 matches no row and leaves all four clips whole.
void writeDrive(const QString &folder, int malformedRow)
{
    QDir().mkpath(folder);
    DemoDrive drive = DemoDrive::seoulMorning();
    const QDateTime start(QDate(2024, 5, 17), QTime(8, 29, 30));
    drive.addImpact(start.addSecs(kImpactRow * kSeconds + 3));
    for (int i = 0; i < 4; ++i) {
        const QString path = QDir(folder).filePath(QLatin1String(kNames[i]));
        // The size readout test works its scale out from 320 by 180, so a change here has to be
        // made there too.
        ClipOptions options;
        options.durationSeconds = kSeconds;
        options.width = 320;
        options.height = 180;
        options.fps = 10;
        QString error;
        ASSERT_TRUE(makeClip(path, options, &error)) << qPrintable(error);
        // All four tracks are taken from one DemoDrive, each starting where the one before ended:
        // row 1 begins at 08:29:36, row 2 at 08:29:42. That is what makes them one drive.
        ASSERT_TRUE(injectTelemetry(path, drive.samples(start.addSecs(i * kSeconds), kSeconds), &error))
            << qPrintable(error);
        if (i == malformedRow) { // everything after the file type box overwritten
            QFile file(path);
            // ReadWrite does not truncate, so the first 32 bytes stay and the file keeps its
            // length.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(32);
            file.write(QByteArray(file.size() - 32, '\xff'));
        }
    }
}

// The lines a word-wrapping label shows its text in at a width, trailing spaces dropped.
QStringList wrappedLines(const QLabel *label, int width)
{
    // The raw text is laid out, with its no-break spaces and word joiners, because these decide
    // where a line may break.
    const QString text = label->text();
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // A line has to be given its width before the next one is created, as the width settles where
    // the next one starts. An invalid line means that the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The label's margin is taken off on both sides: a width of 80 with a margin of 4 leaves
        // 72 for the text.
        line.setLineWidth(width - 2 * label->margin());
        // Without the trim a line would end in the space it was broken at, and a check of its last
        // character would miss a separator before it.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Each test calls start() with one of the shared folders and then, if it needs playback,
// playRow(). The later helpers rely on the window that start() makes.
class DriveViewTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite. The settings are isolated before anything
    // else, so that every delegate made later finds them in place; they are deleted last for the
    // same reason.
    static void SetUpTestSuite()
    {
        s_settings = new testsupport::IsolatedSettings;
        g_folders = new Folders;
        g_folders->good = QDir(g_folders->root.path()).filePath(QStringLiteral("good"));
        g_folders->malformed = QDir(g_folders->root.path()).filePath(QStringLiteral("malformed"));
        writeDrive(g_folders->good, -1);
        // Row 1 is the broken one, so there is a readable recording before it and two after it.
        writeDrive(g_folders->malformed, 1);
        // A card copied from another system: a folder name that is not UTF-8.
        const QString plain = QDir(g_folders->root.path()).filePath(QStringLiteral("plain"));
        writeDrive(plain, -1);
        // A lone byte E9 at the end of a name is not valid UTF-8. The path is held as a QString
        // that nativePath turns back into the same bytes, as the rename below needs.
        g_folders->oddName = pathFromNative(nativePath(g_folders->root.path()) + "/caf\xe9");
        // The clips are written under a plain name first and only the finished folder is renamed,
        // so making them does not depend on how the odd name is handled.
        ASSERT_EQ(::rename(nativePath(plain).constData(), nativePath(g_folders->oddName).constData()), 0);
    }
    static void TearDownTestSuite()
    {
        // QTemporaryDir cannot remove a name that is not UTF-8.
        ::rename(nativePath(g_folders->oddName).constData(),
            QFile::encodeName(QDir(g_folders->root.path()).filePath(QStringLiteral("plain"))).constData());
        // This removes the folders through QTemporaryDir's destructor, so it has to come after the
        // rename above.
        delete g_folders;
        g_folders = nullptr;
        delete s_settings;
        s_settings = nullptr;
    }

    // Dialogs are closed while the window they belong to still exists; only then does the delegate
    // go. The playback and drive pointers are not valid after that.
    void TearDown() override
    {
        // Asked again after each close, because another modal dialog may lie under the one just
        // closed.
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        m_delegate.reset();
    }

    // Has to come first in a test: it makes the delegate, opens the folder and sets playback and
    // drive, which are null until then.
    void start(const QString &folder)
    {
        m_delegate = std::make_unique<TRVAppDelegate>();
        m_delegate->applicationDidFinishLaunching();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_delegate->window()));
        // Made before the folder is opened, since a spy records only what is emitted during its
        // lifetime.
        QSignalSpy reloaded(m_delegate.get(), &TRVAppDelegate::mediaListReloaded);
        m_delegate->openMediaDirectory(folder);
        ASSERT_TRUE(reloaded.wait(10000));
        // The tests address recordings by row, 0 to 3, so a list of another length would make
        // their numbers meaningless.
        ASSERT_EQ(m_delegate->mediaList()->count(), 4);
        // Both pointers are borrowed from the delegate and are not deleted here.
        playback = m_delegate->playback();
        drive = m_delegate->drive();
    }

    // Plays row and waits until it plays and its drive has been read.
    void playRow(qint64 row)
    {
        playback->changeAndPlay(row);
        ASSERT_TRUE(waitStarted(row));
        // An unreadable recording counts as a member too, so the number to wait for is 4 even in
        // the folder with the malformed clip.
        ASSERT_TRUE(testsupport::waitUntil([&] { return drive->members().size() == 4; }, 20000));
    }

    // Returns the outcome instead of asserting, so that a caller's ASSERT_TRUE ends the function
    // that called it.
    bool waitStarted(qint64 row)
    {
        return testsupport::waitUntil(
            [&] {
                // Both conditions are needed: the state alone could still be that of the recording
                // played before, and the row alone does not tell that playback has begun.
                return playback->mediaIndex() == row
                    && playback->loadState() == TRVPlaybackController::LoadState::Started;
            },
            30000);
    }

    QJsonObject mapState()
    {
        // The map's web view is made when the map is first shown.
        if (!m_delegate->window()->findChild<QWebEngineView *>())
            m_delegate->clickMapViewButton();
        QWebEngineView *view = mainWindowView<QWebEngineView>(m_delegate->window());
        // EXPECT and not ASSERT, here and below, because a function that returns a value cannot
        // use the latter.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return mainWindowPart<TRVMapPage>(m_delegate.get())->isReady(); }, 60000));
        QVariant result;
        bool done = false;
        // The script's result arrives later through the callback, while the wait below runs the
        // event loop. A separate flag tells that it has come, since an invalid result could also
        // be a real answer.
        view->page()->runJavaScript(QStringLiteral("trvState()"), [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
        // A reply that is not JSON becomes an empty object, whose missing values read as 0 or
        // false. A test that polls for a number then simply goes on polling.
        return QJsonDocument::fromJson(result.toString().toUtf8()).object();
    }

    // Every call asks the page again, so a condition that calls this in a wait sees the map's
    // current state.
    QJsonObject driveState() { return mapState().value(QLatin1String("drive")).toObject(); }

    void pressCtrl(Qt::Key key) { QTest::keyClick(m_delegate->window(), key, Qt::ControlModifier); }

    // Ctrl+Shift+E: the question whether the drive or the recording is wanted.
    QMessageBox *openExportQuestion()
    {
        // The shortcut belongs to the main window: active again once earlier panels are gone.
        m_delegate->window()->activateWindow();
        // A null return, here or when no question is found, is for the caller to check before it
        // uses the pointer.
        if (!QTest::qWaitForWindowActive(m_delegate->window()))
            return nullptr;
        QTest::keyClick(m_delegate->window(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QMessageBox *question = nullptr;
        // The box is looked up afresh on every turn by its object name, as it may be created only
        // after the key has been handled.
        testsupport::waitUntil([&] {
            question = m_delegate->window()->findChild<QMessageBox *>(QStringLiteral("exportTrackQuestion"));
            return question && question->isVisible();
        });
        return question;
    }

    // The answer, then the save panel it opens.
    QFileDialog *answer(QMessageBox *question, const char *button)
    {
        // The button is given by object name, "thisRecordingButton" here or "wholeDriveButton" for
        // the drive, so the helper does not depend on the language of the texts.
        question->findChild<QPushButton *>(QLatin1String(button))->click();
        QFileDialog *dialog = nullptr;
        testsupport::waitUntil([&] {
            dialog = m_delegate->window()->findChild<QFileDialog *>(QStringLiteral("exportTrackDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    // Converts the tracks of an exported file to CSV on standard output with an independent
    // program, so an export is not checked by the code that wrote it. With utc=0 the times are
    // written in UTC. The first line is a header, which callers subtract when they count points.
    static QString gpsbabelCsv(const QString &format, const QString &path)
    {
        QString csv, err;
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("gpsbabel"),
                      { QStringLiteral("-t"), QStringLiteral("-i"), format, QStringLiteral("-f"), path,
                          QStringLiteral("-o"), QStringLiteral("unicsv,utc=0"), QStringLiteral("-F"),
                          QStringLiteral("-") },
                      &csv, &err),
            0)
            << err.toStdString();
        return csv;
    }

    // Static because the suite's set-up and tear-down are static and run outside any one test
    // object.
    static testsupport::IsolatedSettings *s_settings;
    std::unique_ptr<TRVAppDelegate> m_delegate;
    TRVPlaybackController *playback = nullptr;
    TRVDriveController *drive = nullptr;
};
testsupport::IsolatedSettings *DriveViewTest::s_settings = nullptr;

} // namespace

TEST_F(DriveViewTest, TheListMarksImpactsAfterTheScanWithoutPlayingAnything)
{
    start(g_folders->good);
    TRVMediaListModel *model = m_delegate->mediaListModel();
    EXPECT_TRUE(testsupport::waitUntil([&] { return model->holdsImpact(kImpactRow); }, 30000));
    // The other rows can be judged only after the scan has ended; before that a missing mark might
    // just mean that the row has not been looked at yet.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return !mainWindowPart<TRVImpactMarker>(m_delegate.get())->isMarking(); }, 30000));
    for (int row = 0; row < model->rowCount(); ++row)
        EXPECT_EQ(model->holdsImpact(row), row == kImpactRow) << row;
    // An index of -1 shows that the mark came from reading the files and not from loading a
    // recording.
    EXPECT_EQ(playback->mediaIndex(), -1) << "nothing was played";
}

TEST_F(DriveViewTest, AnotherListStopsTheMarkingOfTheLastOne)
{
    start(g_folders->good);
    const QVector<TRVMediaPtr> all = m_delegate->mediaList()->medias();
    ASSERT_EQ(all.size(), 4);
    // A marker of the test's own, apart from the window's, so that its signals and rows come only
    // from the two starts below.
    TRVImpactMarker marker;
    QSignalSpy finished(&marker, &TRVImpactMarker::finished);
    marker.start(all);
    // Another folder at once: only its rows count, the impact at row 2 of the first list never shows.
    marker.start({ all.at(0), all.at(kImpactRow) });
    ASSERT_TRUE(finished.wait(30000));
    // Rows count within the list given last: recordings 0 and 2 are its rows 0 and 1, so the
    // impact is at 1. A 2 in the set would be left over from the first list.
    EXPECT_EQ(marker.impactRows(), (QSet<qint64> { 1 }));
    // The run that was replaced must not report an end of its own; only the second one does.
    EXPECT_EQ(finished.count(), 1);
    // Cancelling after the end also has to forget the rows already found, not just stop a scan.
    marker.cancel();
    EXPECT_TRUE(marker.impactRows().isEmpty());
    EXPECT_FALSE(marker.isMarking());
}

TEST_F(DriveViewTest, TheSizeReadoutTellsTheScaleThePictureIsDrawnAt)
{
    start(g_folders->good);
    playRow(0);
    QWidget *view = mainWindowView<TRVVideoView>(m_delegate->window(), "video1View");
    QAbstractButton *readout
        = testsupport::transportOf(MainWindowViews(m_delegate->window()).mediaControlBox).sizeTextButton;
    // Works out the expected text from the view's size at the time of the call, so it follows a
    // resize. In a view of 640 by 400 the picture is drawn 640 by 360, and 360 / 180 gives
    // "2.00x".
    const auto drawnScale = [&] {
        const QSize drawn = QSize(320, 180).scaled(view->size(), Qt::KeepAspectRatio);
        return QString::asprintf("%.2fx", drawn.height() / 180.0);
    };
    // At the start size the area is wider than the picture's shape: the width sets the scale.
    ASSERT_LT(QSize(320, 180).scaled(view->size(), Qt::KeepAspectRatio).height(), view->height());
    EXPECT_TRUE(testsupport::waitUntil([&] { return readout->text() == drawnScale(); }))
        << readout->text().toStdString() << " for " << drawnScale().toStdString();
    // A wider window: now the height does.
    QWidget *window = m_delegate->window();
    window->resize(window->width() + 400, window->height());
    // Waits until the new layout has reached the view. With 1040 by 400 the picture is 400 high
    // and 711 wide, so the height is the limit and the readout should say "2.22x".
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return QSize(320, 180).scaled(view->size(), Qt::KeepAspectRatio).height() == view->height();
    }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return readout->text() == drawnScale(); }))
        << readout->text().toStdString() << " for " << drawnScale().toStdString();
}

TEST_F(DriveViewTest, TheMapShowsTheRestOfTheDriveAndAClickThereLoadsThatMoment)
{
    start(g_folders->good);
    playRow(0);
    // The three other recordings, muted, behind the current one's own track.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return driveState().value(QLatin1String("parts")).toInt() == 3; }));
    const QJsonObject state = mapState();
    EXPECT_TRUE(state.value(QLatin1String("drive")).toObject().value(QLatin1String("onMap")).toBool());
    // The current recording's track is reported apart from the drive's parts, which is why four
    // recordings give three parts.
    EXPECT_GT(state.value(QLatin1String("track")).toObject().value(QLatin1String("points")).toInt(), 0);
    QLabel *summaryField = MainWindowViews(m_delegate->window()).driveSummaryField;
    // As read on screen: no-break spaces look like spaces, word joiners are not seen.
    const QString summary
        = QString(summaryField->text()).replace(QChar(0x00A0), QLatin1Char(' ')).remove(QChar(0x2060));
    EXPECT_TRUE(summary.contains(QLatin1String("2024-05-17 08:29:30"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QLatin1String("2024-05-17 08:29:54"))) << summary.toStdString();
    // Four recordings of 6 s make 24 s, from the first one's start at 08:29:30 to the last one's
    // end at 08:29:54.
    EXPECT_TRUE(summary.contains(QLatin1String("0:00:24"))) << summary.toStdString();
    EXPECT_GT(drive->distanceKm(), 0.0);
    // However narrow the field, a line never ends on a separator nor breaks inside a time.
    for (int width = 80; width <= summaryField->width(); width += 6) {
        // Names the width in a failure, as the same checks run for 80, 86, 92 and so on up to the
        // field's own width.
        SCOPED_TRACE(width);
        const QStringList lines = wrappedLines(summaryField, width);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString &line : lines) {
            // U+00B7 is the middle dot and U+2013 the en dash.
            EXPECT_FALSE(line.endsWith(QChar(0x00B7)) || line.endsWith(QChar(0x2013))) << line.toStdString();
            // A line that ends on the date would have parted it from its time.
            EXPECT_FALSE(line.endsWith(QLatin1String("2024-05-17"))) << line.toStdString();
        }
    }

    // A click near the middle of the last recording's line.
    QSignalSpy picked(mainWindowPart<TRVMapPage>(m_delegate.get()), &TRVMapPage::drivePartPicked);
    // The click is fired on the line object inside the page, so no screen position has to be
    // worked out and the map's zoom does not matter. The last layer is taken as the last
    // recording.
    mainWindowView<QWebEngineView>(m_delegate->window())
        ->page()
        ->runJavaScript(QStringLiteral(
            "(function () { var lines = trv.drive.getLayers(); var line = lines[lines.length - 1];"
            " var points = line.getLatLngs(); line.fire('click', { latlng: "
            "points[Math.floor(points.length / 2)] }); })()"));
    ASSERT_TRUE(picked.wait(20000));
    EXPECT_EQ(picked.first().at(0).toLongLong(), 3);
    // The second argument is a fraction of the recording. A line of six points gives index 3,
    // which is 3 s of 6 and so 0.5; the tolerance allows for other ways to count.
    EXPECT_NEAR(picked.first().at(1).toDouble(), 0.5, 0.2);
    ASSERT_TRUE(waitStarted(3));
    // The lower end of the tolerance above, 0.5 - 0.2. There is no upper bound because playback
    // runs on while the test waits.
    EXPECT_TRUE(testsupport::waitUntil([&] { return playback->playInfo()->position() >= 0.3; }, 20000))
        << playback->playInfo()->position();
    // The same drive: now the first three are the muted ones.
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return driveState().value(QLatin1String("parts")).toInt() == 3; }));
}

TEST_F(DriveViewTest, AMalformedTrackInTheMiddleLeavesTheRestShown)
{
    start(g_folders->malformed);
    playRow(0);
    EXPECT_FALSE(drive->members().at(1).readable) << "the overwritten recording should give no track";
    // Of the three recordings that are not playing, the unreadable one adds no line, which leaves
    // two.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return driveState().value(QLatin1String("parts")).toInt() == 2; }));
    EXPECT_TRUE(driveState().value(QLatin1String("onMap")).toBool());
    EXPECT_GT(mapState().value(QLatin1String("track")).toObject().value(QLatin1String("points")).toInt(), 0);
}

TEST_F(DriveViewTest, ADriveInAFolderNamedInAnotherEncodingKeepsItsTracks)
{
    start(g_folders->oddName);
    playRow(0);
    // The tracks can be read only if the folder's odd byte survives all the way to opening the
    // files, so one unreadable member would show that the name was altered.
    for (const TRVDriveMember &member : drive->members())
        EXPECT_TRUE(member.readable) << member.row;
    EXPECT_GT(drive->distanceKm(), 0.0);
}

TEST_F(DriveViewTest, CtrlArrowsJumpToImpactsAcrossTheDrivesRecordings)
{
    start(g_folders->good);
    TRVImpactTicks *ticks = mainWindowView<TRVTransportBar>(m_delegate->window())->impactTicks();
    playRow(0);
    // The recording at row 0 holds no impact, so nothing may be drawn for the one two rows on.
    EXPECT_TRUE(ticks->positions().isEmpty());
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return m_delegate->mediaListModel()->holdsImpact(kImpactRow); }));
    EXPECT_FALSE(m_delegate->mediaListModel()->holdsImpact(0));
    const QModelIndex marked = m_delegate->mediaListModel()->index(kImpactRow, TRVMediaListModel::FileColumn);
    // The role is what a view asks the model for, so it has to agree with holdsImpact.
    EXPECT_TRUE(marked.data(TRVMediaListModel::ImpactRole).toBool());

    EXPECT_FALSE(drive->jumpToImpact(-1)) << "nothing before the first recording's start";
    // The jump passes over row 1, which has no impact, and has to load row 2 by itself.
    pressCtrl(Qt::Key_Right);
    ASSERT_TRUE(waitStarted(kImpactRow));
    // Its tick on both sliders and its mark on the graph, at 3 s of 6.
    ASSERT_TRUE(testsupport::waitUntil([&] { return ticks->positions().size() == 1; }));
    const double impact = ticks->positions().first();
    // 3 s of 6 is 0.5, and 1.0 / 6 allows an error of one second.
    EXPECT_NEAR(impact, 0.5, 1.0 / kSeconds);
    EXPECT_TRUE(ticks->isVisible());
    // Slider and graph are compared for equality, as both hold the same fractions of the
    // recording.
    EXPECT_EQ(MainWindowViews(m_delegate->window()).graphView->impactMarks(), ticks->positions());
    // 0.15 of 6 s is 0.9 s. The position is polled because the seek may take effect only after the
    // recording has started.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::abs(playback->playInfo()->position() - impact) < 0.15; }, 20000))
        << playback->playInfo()->position();

    // No impact after it; from the last recording Ctrl+Left comes back to it.
    EXPECT_FALSE(drive->jumpToImpact(1));
    playback->changeAndPlay(3);
    ASSERT_TRUE(waitStarted(3));
    EXPECT_TRUE(ticks->positions().isEmpty());
    pressCtrl(Qt::Key_Left);
    ASSERT_TRUE(waitStarted(kImpactRow));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return std::abs(playback->playInfo()->position() - impact) < 0.15; }, 20000))
        << playback->playInfo()->position();
}

// From the drive's last recording, Ctrl+I clips from 20 s before to 10 s after the impact nearest
// the picture on show, which lies in an earlier recording.
TEST_F(DriveViewTest, ClipAroundImpactTakesTheNearestImpactOfTheDrive)
{
    start(g_folders->good);
    playRow(3);
    // The key below acts on the impacts known at that moment, so the test waits until the drive
    // has found the one in row 2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return drive->impactRows().contains(kImpactRow); }, 20000));
    m_delegate->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_delegate->window()));
    pressCtrl(Qt::Key_I);
    TRVClipExportFlow *flow = m_delegate->evidence()->clipExportFlow();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return flow->folderDialog() && flow->folderDialog()->isVisible(); }));
    QTemporaryDir out;
    // Made before the folder is chosen, so that even a quick end is recorded. The signal carries
    // success first and a message second.
    QSignalSpy finished(flow, &TRVClipExportFlow::finished);
    flow->chooseFolder(out.path());
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(finished.first().at(0).toBool()) << qPrintable(finished.first().at(1).toString());
    QFile manifest(QDir(out.path()).filePath(QStringLiteral("clip.json")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonObject range
        = QJsonDocument::fromJson(manifest.readAll()).object().value(QLatin1String("range")).toObject();
    // The manifest's times carry no zone. They are read as UTC, like the impact below, so the
    // comparison does not depend on the zone of the machine.
    const auto clock = [&](const char *key) {
        QDateTime at = QDateTime::fromString(
            range.value(QLatin1String(key)).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        at.setTimeSpec(Qt::UTC);
        return at.toMSecsSinceEpoch();
    };
    const qint64 impact = QDateTime(QDate(2024, 5, 17), QTime(8, 29, 45), Qt::UTC).toMSecsSinceEpoch();
    // The range asked for is 08:29:25 to 08:29:55, wider at both ends than the drive's 08:29:30 to
    // 08:29:54. The manifest has to keep it as asked: a start cut to the footage would be 5 s off,
    // beyond the 1.5 s allowed.
    EXPECT_NEAR(double(clock("from")), double(impact - 20000), 1500.0);
    EXPECT_NEAR(double(clock("to")), double(impact + 10000), 1500.0);
}

TEST_F(DriveViewTest, ExportTrackWritesTheDriveForGpsbabel)
{
    start(g_folders->good);
    playRow(1);
    QAction *exportAction = nullptr;
    // Found by its translated text, so the test holds in whatever language the texts are loaded.
    for (QAction *action : MainWindowViews(m_delegate->window()).menuButton->menu()->actions())
        if (action->text() == trText("menu.export_track"))
            exportAction = action;
    ASSERT_NE(exportAction, nullptr);

    QSignalSpy exported(drive, &TRVDriveController::trackExported);
    exportAction->trigger();
    QMessageBox *question = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        question = m_delegate->window()->findChild<QMessageBox *>(QStringLiteral("exportTrackQuestion"));
        return question && question->isVisible();
    }));
    question->findChild<QPushButton *>(QStringLiteral("wholeDriveButton"))->click();
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        dialog = m_delegate->window()->findChild<QFileDialog *>(QStringLiteral("exportTrackDialog"));
        return dialog && dialog->isVisible();
    }));
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("drive.kml"));
    // Stands in for the user's choice in the panel: the signal hands over the path, and closing
    // the panel afterwards leaves the export to run.
    emit dialog->fileSelected(path);
    dialog->close();
    ASSERT_TRUE(exported.wait(20000));
    ASSERT_TRUE(exported.first().at(1).toBool()) << exported.first().at(2).toString().toStdString();
    // Told as a success, not as a warning.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // Boxes answered earlier may still be children of the window, so both visibility and icon
        // are checked.
        for (const QMessageBox *told : m_delegate->window()->findChildren<QMessageBox *>())
            if (told->isVisible() && told->icon() == QMessageBox::Information)
                return true;
        return false;
    }));

    const QString csv = gpsbabelCsv(QStringLiteral("kml"), path);
    // One point a second of every recording of the drive.
    EXPECT_EQ(csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 1, 4 * kSeconds);
    EXPECT_TRUE(csv.contains(QLatin1String("2024/05/17"))) << csv.toStdString();
}

TEST_F(DriveViewTest, ExportTrackWritesTheRecordingChosenWhenAskedWhilePlaybackMovesOn)
{
    start(g_folders->good);
    playRow(1);
    QMessageBox *question = openExportQuestion();
    ASSERT_NE(question, nullptr);
    // Playback goes on to the next recordings while the question and then the panel are open.
    playback->changeAndPlay(2);
    // Waiting for the start makes sure that the current recording has really changed before the
    // question is answered.
    ASSERT_TRUE(waitStarted(2));
    QFileDialog *dialog = answer(question, "thisRecordingButton");
    ASSERT_NE(dialog, nullptr);
    // The suggested name is that of row 1, which was playing when the question was asked, and not
    // of row 2, which plays now.
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QLatin1String("alwa_20240517_082936_F.gpx")))
        << dialog->selectedFiles().value(0).toStdString();
    playback->changeAndPlay(3);
    ASSERT_TRUE(waitStarted(3));

    QSignalSpy exported(drive, &TRVDriveController::trackExported);
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(QStringLiteral("recording.gpx"));
    emit dialog->fileSelected(path);
    dialog->close();
    ASSERT_TRUE(exported.wait(20000));
    ASSERT_TRUE(exported.first().at(1).toBool()) << exported.first().at(2).toString().toStdString();
    const QString csv = gpsbabelCsv(QStringLiteral("gpx"), path);
    // Six points after the header: one recording, not the drive's 24.
    EXPECT_EQ(csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 1, kSeconds);
    // The recordings are named in local time and the CSV is in UTC. Only the time of day is
    // compared, as the date may differ between the two.
    auto utcText = [](int second) {
        return QDateTime(QDate(2024, 5, 17), QTime(8, 29, second))
            .toUTC()
            .toString(QStringLiteral("HH:mm:ss"));
    };
    EXPECT_TRUE(csv.contains(utcText(36))) << csv.toStdString();
    // Row 1 covers seconds 36 to 41, so 42 would be the first point of row 2.
    EXPECT_FALSE(csv.contains(utcText(42))) << csv.toStdString();
}

TEST_F(DriveViewTest, ExportTrackAsksBeforeReplacingAndNeverWritesOverARecording)
{
    start(g_folders->good);
    playRow(0);
    // A recording of another card, by its own name and through a link that looks like a track.
    QTemporaryDir other;
    // Known content, so that a single changed byte shows when the file is read back below.
    const QByteArray bytes("not a track, a recording");
    const QString recording
        = testsupport::touchFile(other.path(), QStringLiteral("alwa_20240517_090000_R.mp4"), bytes);
    const QString link = QDir(other.path()).filePath(QStringLiteral("track.gpx"));
    ASSERT_TRUE(QFile::link(recording, link));

    // The first target is refused by its own name. The second ends in .gpx and looks harmless, but
    // writing to it would follow the link into the recording.
    for (const QString &target : { recording, link }) {
        SCOPED_TRACE(target.toStdString());
        QMessageBox *question = openExportQuestion();
        ASSERT_NE(question, nullptr);
        QFileDialog *dialog = answer(question, "thisRecordingButton");
        ASSERT_NE(dialog, nullptr);
        // With this option off, the panel asks by itself before a file is replaced.
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // The panel's own question would not stop a yes: the export itself refuses.
        QSignalSpy exported(drive, &TRVDriveController::trackExported);
        emit dialog->fileSelected(target);
        dialog->close();
        ASSERT_TRUE(exported.wait(20000));
        EXPECT_FALSE(exported.first().at(1).toBool());
        // The message names the path as the user chose it, so for the link it is the link's path
        // and not the recording's.
        EXPECT_EQ(exported.first().at(2).toString().toStdString(),
            trText("msg.export_track_over_recording").arg(QDir::toNativeSeparators(target)).toStdString());
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        // The link must not have been replaced by a plain file either, which the unchanged
        // recording alone would not show.
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        // The alert that tells it.
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    }
}
