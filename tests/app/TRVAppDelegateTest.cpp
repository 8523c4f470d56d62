/*
 * Drives a whole main window through TRVAppDelegate and checks its layout, full-screen mode, map,
 * media list, extra windows, menu and shutdown. The fixture holds one isolated settings store for
 * the suite and empties it after each test. Most tests call start() for a fresh delegate, find its
 * widgets through MainWindowViews or mainWindowPart, act by mouse, key or direct call, then read
 * back geometry, signals or pixels. Much of the result arrives through the event loop, so tests
 * wait on conditions or signal spies, and a spy must exist before the action it observes.
 */
#include "TRVAppDelegate.h"
#include "TRVMapPage.h"
#include "TRVSpeedUnit.h"

#include "AppSettingsKeys.h"
#include "CustomWindow.h"
#include "IsolatedSettings.h"
#include "MainWindowViews.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVFullScreenControls.h"
#include "TRVImpactTicks.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"
#include "TRVPlaybackController.h"
#include "TRVTimeSetupController.h"
#include "TRVWindowLauncher.h"
#include "TestSupport.h"
#include "TransportControls.h"
#include "ZNImageButton.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMutex>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleHints>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Background work of the window (the card watch, the speed-unit read) logs from other threads.
QMutex g_logMutex;
QStringList g_logLines;

// Installed as the Qt message handler, which Qt calls on whichever thread logs, so the append has
// to happen under the mutex.
void collectLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&g_logMutex);
    g_logLines << message;
}

// Returns a copy taken under the lock, so the caller can walk the lines while other threads go on
// logging.
QStringList loggedLines()
{
    const QMutexLocker lock(&g_logMutex);
    return g_logLines;
}

class TRVAppDelegateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_settings = new testsupport::IsolatedSettings; }
    static void TearDownTestSuite()
    {
        delete s_settings;
        s_settings = nullptr;
    }

    // The delegate is local to each test body and is gone by the time this runs, so the clearing
    // comes after its last use of the settings. Without it a stored value, such as the interface
    // language, would carry over into the next test.
    void TearDown() override { QSettings().clear(); }

    // A started main window, laid out.
    std::unique_ptr<TRVAppDelegate> start()
    {
        auto delegate = std::make_unique<TRVAppDelegate>();
        delegate->applicationDidFinishLaunching();
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns the delegate.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(delegate->window()));
        // Runs the events still queued after exposure, so that pending layout work is done before
        // a test reads positions and sizes.
        QCoreApplication::processEvents();
        return delegate;
    }

    // Made before the first test of the suite and deleted after the last one, so all tests share
    // the same store.
    static testsupport::IsolatedSettings *s_settings;
};

testsupport::IsolatedSettings *TRVAppDelegateTest::s_settings = nullptr;

// Keeps the model's row order, so comparing the result also checks the sorting.
QStringList fileColumn(const TRVMediaListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, TRVMediaListModel::FileColumn)).toString();
    return names;
}

// Turns the asynchronous runJavaScript into a plain call: the page hands the value to the callback
// later, and the wait lasts until the callback has set the flag. The value comes back as text, so
// numbers and strings are compared alike.
QString runScript(QWebEngineView *view, const QString &script)
{
    QString result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value.toString();
        done = true;
    });
    testsupport::waitUntil([&] { return done; }, 20000);
    return result;
}

// Keeps the texts of the menu items as the style is asked to draw them.
class MenuTextRecorder : public QProxyStyle
{
public:
    // Separators and other special items are passed over; just normal items are noted. Every call
    // still goes on to the base style, so the menu is painted as usual.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            element == CE_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Normal)
            drawn << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const in QStyle and has to append here.
    mutable QStringList drawn;
};

// Centres of the runs of impact red along one row of the image.
QVector<double> redCentres(const QImage &image, int row)
{
    QVector<double> centres;
    int runStart = -1;
    // Goes one step past the last pixel. The extra column counts as black, which closes a run that
    // touches the right edge; otherwise a mark at the far end would be lost.
    for (int x = 0; x <= image.width(); ++x) {
        const QRgb p = x < image.width() ? image.pixel(x, row) : qRgb(0, 0, 0);
        // Red must exceed both green and blue by more than 60, so grey and white never count
        // however bright they are: (200, 120, 120) is red, (255, 255, 255) is not.
        const bool red = qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60;
        if (red && runStart < 0)
            runStart = x;
        if (!red && runStart >= 0) {
            // Here x is the first pixel after the run. A run over 10 to 12 ends at x = 13 and
            // gives (10 + 13 - 1) / 2 = 11; a run over 10 and 11 gives 10.5.
            centres << (runStart + x - 1) / 2.0;
            runStart = -1;
        }
    }
    return centres;
}

} // namespace

TEST_F(TRVAppDelegateTest, StoresTheInterfaceLanguageAfterLoggingThePreferredOnes)
{
    const struct
    {
        const char *name;
        QVariant stored; // invalid: nothing stored yet, the system's languages count
        QStringList logged;
    } cases[] = {
        { "first start", QVariant(), QLocale::system().uiLanguages() },
        { "stored before", QStringList { QStringLiteral("ko"), QStringLiteral("de-DE") },
            { QStringLiteral("ko"), QStringLiteral("de-DE") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown runs once after both cases, so each case has to empty the store itself, or the
        // second would start from what the first left behind.
        QSettings().clear();
        if (c.stored.isValid())
            QSettings().setValue(QLatin1String(AppSettingsKeys::AppleLanguages), c.stored);
        {
            const QMutexLocker lock(&g_logMutex);
            g_logLines.clear();
        }
        // Has to be in place before start(), because the language lines are logged while the
        // delegate is made and launched. The previous handler goes back before the checks, so
        // their output takes the normal way.
        const QtMessageHandler previous = qInstallMessageHandler(collectLog);
        auto delegate = start();
        qInstallMessageHandler(previous);

        QStringList expected;
        for (const QString &language : c.logged)
            expected << QStringLiteral("SUPPORT_LANGUAGE=") + language;
        // Other start-up messages share the list, some from other threads. Filtering by prefix
        // leaves the language lines in the order they were logged, which the comparison then
        // checks too.
        QStringList supportLines;
        const QStringList logged = loggedLines();
        for (const QString &line : logged)
            if (line.startsWith(QLatin1String("SUPPORT_LANGUAGE=")))
                supportLines << line;
        EXPECT_EQ(supportLines, expected);
        // Whatever was stored before, the start leaves a list with the single entry "en". The log
        // check above shows that the earlier languages were read before this overwrote them.
        EXPECT_EQ(QSettings().value(QLatin1String(AppSettingsKeys::AppleLanguages)).toStringList(),
            QStringList { QStringLiteral("en") });
    }
}

TEST_F(TRVAppDelegateTest, OpensCentredAtTheStartSizeWithTheFixedAreas)
{
    auto delegate = start();
    QWidget *window = delegate->window();
    const QRect visible = window->screen()->availableGeometry();
    // On a narrower screen the window could not have its start width and the centring sum would go
    // negative, so the test stops here instead of reporting misleading positions.
    ASSERT_GE(visible.width(), 1020) << "the test runs on a desktop-sized screen";
    EXPECT_EQ(window->geometry().size(), QSize(1020, 640));
    // On a free area of 1920 x 1080 at the origin this expects the corner at ((1920 - 1020) / 2,
    // (1080 - 640) / 2) = (450, 220).
    EXPECT_EQ(window->geometry().topLeft(),
        visible.topLeft() + QPoint((visible.width() - 1020) / 2, (visible.height() - 640) / 2));
    // Integer halving can put the centres one pixel apart. With a free width of 1921 the window
    // starts at 450 and its centre is 959, while the centre of the area is 960.
    EXPECT_LE((window->geometry().center() - visible.center()).manhattanLength(), 1);
    // With nothing opened yet there is no current recording, which the controller reports as -1.
    EXPECT_EQ(delegate->playback()->mediaIndex(), -1);

    const MainWindowViews views(delegate->window());
    const MainWindowViews *ui = &views;
    EXPECT_EQ(ui->headBox->height(), 50);
    EXPECT_EQ(ui->bodyRightBox->width(), 334);
    EXPECT_EQ(ui->gsensorBox->height(), 130);
    EXPECT_EQ(ui->mediaControlBox->height(), 72);
    EXPECT_EQ(ui->sideButtonBox->height(), 32);
    EXPECT_EQ(ui->bodyLeftBox->x(), 10);
    // Together with the checks before and after it, this fixes the horizontal spacing: 10 pixels
    // left of the left column, 10 between the columns and 10 right of the right one.
    EXPECT_EQ(ui->bodyRightBox->x() - (ui->bodyLeftBox->x() + ui->bodyLeftBox->width()), 10);
    EXPECT_EQ(ui->bodyBox->width() - (ui->bodyRightBox->x() + ui->bodyRightBox->width()), 10);
    EXPECT_EQ(ui->bodyBox->height() - (ui->bodyLeftBox->y() + ui->bodyLeftBox->height()), 8);
    EXPECT_EQ(ui->gsensorBox->y() - (ui->videoBox->y() + ui->videoBox->height()), 4);
    // No gap here: the control strip ends exactly where the left column ends.
    EXPECT_EQ(ui->bodyLeftBox->height() - (ui->mediaControlBox->y() + ui->mediaControlBox->height()), 0);
    EXPECT_FALSE(ui->mediaControlBoxForFullScreen->isVisible());
    // The list shows at start, the map waits behind its button.
    EXPECT_TRUE(ui->mediaListTableView->isVisible());
    EXPECT_FALSE(ui->mapContainerView->isVisible());
}

TEST_F(TRVAppDelegateTest, AnImpactStandsAtOneXOnTheGraphAndOnTheSlider)
{
    auto delegate = start();
    const MainWindowViews views(delegate->window());
    const MainWindowViews *ui = &views;
    // Positions are fractions of the whole length. Both ends are included because a difference in
    // margins between graph and slider shows most clearly there.
    const QVector<double> impacts { 0.0, 0.3, 0.73, 1.0 };
    mainWindowView<TRVTransportBar>(delegate->window())->impactTicks()->setPositions(impacts);
    ui->graphView->setImpactMarks(impacts);
    QWidget *window = delegate->window();
    // Compares painted pixels and not computed positions. One grab of the whole window supplies
    // both rows, so the x values share one coordinate system and one moment.
    const auto marksLineUp = [&] {
        const QImage image = window->grab().toImage();
        const int graphRow = ui->graphView->mapTo(window, QPoint(0, ui->graphView->height() / 2)).y();
        // The row one pixel below the slider's top edge is where its ticks are looked for; the
        // graph is read at half its height.
        const int sliderRow = testsupport::transportOf(ui->mediaControlBox)
                                  .videoPositionSlider->mapTo(window, QPoint(0, 1))
                                  .y();
        const QVector<double> onGraph = redCentres(image, graphRow);
        const QVector<double> onSlider = redCentres(image, sliderRow);
        // Each row must show exactly one red run per impact. This also guards the indexing below,
        // and it fails harmlessly while the window is still repainting, since the caller polls.
        if (onGraph.size() != impacts.size() || onSlider.size() != impacts.size())
            return false;
        for (qsizetype i = 0; i < impacts.size(); ++i) {
            // Centres may fall on half pixels, so up to one pixel of difference passes: 100.5
            // against 101 is accepted, 100 against 101.5 is not.
            if (std::abs(onGraph[i] - onSlider[i]) > 1.0)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(testsupport::waitUntil(marksLineUp));
    // Longer times beside the slider, and a wider window, keep them together.
    testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->setText(QStringLiteral("10:00:00"));
    // A longer label takes width from the slider, so the graph has to follow the slider's new
    // extent. Polling gives the layout and the repaint time to settle.
    EXPECT_TRUE(testsupport::waitUntil(marksLineUp));
    window->resize(window->width() + 200, window->height());
    EXPECT_TRUE(testsupport::waitUntil(marksLineUp));
}

TEST_F(TRVAppDelegateTest, FullScreenKeepsOnlyVideoAndControlStrip)
{
    auto delegate = start();
    const MainWindowViews views(delegate->window());
    const MainWindowViews *ui = &views;
    delegate->toggleFullScreen();
    // The window system may apply the full-screen state some time after the request, so the layout
    // is read after the state has been reached and the queued events have run.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->window()->isFullScreen(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ui->headBox->isVisible());
    EXPECT_FALSE(ui->bodyRightBox->isVisible());
    EXPECT_FALSE(ui->gsensorBox->isVisible());
    // The transport bar rests hidden once the mouse has been still.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !ui->mediaControlBox->isVisible(); }));
    ASSERT_TRUE(ui->mediaControlBoxForFullScreen->isVisible());
    EXPECT_EQ(ui->mediaControlBoxForFullScreen->height(), 36);
    // In full screen the left column fills the body except for 2 pixels at the bottom, and the
    // slim strip is 2 pixels narrower than the column.
    EXPECT_EQ(ui->bodyLeftBox->geometry(), QRect(0, 0, ui->bodyBox->width(), ui->bodyBox->height() - 2));
    EXPECT_EQ(ui->mediaControlBoxForFullScreen->width(), ui->bodyLeftBox->width() - 2);
    // The strip starts directly under the picture, so the two neither overlap nor leave a gap.
    EXPECT_EQ(ui->mediaControlBoxForFullScreen->y(), ui->videoBox->y() + ui->videoBox->height());

    delegate->toggleFullScreen();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->window()->isFullScreen(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui->headBox->isVisible());
    EXPECT_TRUE(ui->bodyRightBox->isVisible());
    EXPECT_FALSE(ui->mediaControlBoxForFullScreen->isVisible());
    // The same sizes as at the start, to show that full screen leaves no changed fixed size
    // behind.
    EXPECT_EQ(ui->headBox->height(), 50);
    EXPECT_EQ(ui->bodyRightBox->width(), 334);
    EXPECT_EQ(ui->gsensorBox->height(), 130);
    EXPECT_EQ(ui->mediaControlBox->height(), 72);
}

TEST_F(TRVAppDelegateTest, FullScreenShowsTheTransportBarWhileTheMouseMoves)
{
    auto delegate = start();
    const MainWindowViews views(delegate->window());
    const MainWindowViews *ui = &views;
    QWidget *bar = ui->mediaControlBox;
    QWindow *window = delegate->window()->windowHandle();
    // The very timer that hides the bar. Reading its remaining time lets the test tell a restarted
    // countdown from an old one still running.
    QTimer *hideTimer = mainWindowPart<TRVFullScreenControls>(delegate.get())->hideTimer();
    QElapsedTimer clock;
    delegate->toggleFullScreen();
    clock.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->window()->isFullScreen(); }));
    // Shown on entering, over the bottom of the picture, with the times and the way out.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->isVisible(); }));
    // Both rectangles are mapped to window coordinates, since the positions of the bar and the
    // video box are otherwise relative to their own parents.
    const QRect video(ui->videoBox->mapTo(delegate->window(), QPoint(0, 0)), ui->videoBox->size());
    const QRect over(bar->mapTo(delegate->window(), QPoint(0, 0)), bar->size());
    // Equal bottom edges mean the bar lies over the picture, not below it as in the normal layout.
    EXPECT_EQ(over.bottom(), video.bottom());
    EXPECT_EQ(over.width(), video.width());
    EXPECT_EQ(ui->videoBox->size(), video.size()) << "the picture keeps its size under the bar";
    EXPECT_TRUE(testsupport::transportOf(ui->mediaControlBox).elapsedTimeLabel->isVisible());
    EXPECT_TRUE(testsupport::transportOf(ui->mediaControlBox).fullScreenButton->isVisible());
    // Still, the mouse lets it go after two seconds.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bar->isVisible(); }, 20000));
    // The lower bound stays 100 ms under the two seconds, because the clock starts slightly after
    // the toggle and timers are not exact.
    EXPECT_GE(clock.elapsed(), 1900);

    // A move shows it; another before the two seconds are up starts them again.
    QTest::mouseMove(window, QPoint(300, 300));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->isVisible(); }));
    // Waits until less than a second is left, so that the value above 1500 checked after the next
    // move can only come from a restarted countdown.
    ASSERT_TRUE(testsupport::waitUntil([&] { return hideTimer->remainingTime() < 1000; }, 20000));
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseMove(window, QPoint(320, 300));
    // Measures from the second move. If that move had not restarted the countdown, the bar would
    // vanish in under a second and the 1900 ms check would fail.
    clock.restart();
    EXPECT_GT(hideTimer->remainingTime(), 1500);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !bar->isVisible(); }, 20000));
    EXPECT_GE(clock.elapsed(), 1900);

    // Resting on the bar keeps it; leaving it there lets it go.
    QTest::mouseMove(window, QPoint(300, 300));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->isVisible(); }));
    // Set up before the pointer goes onto the bar. The test needs the timer to run out while the
    // pointer rests there: the bar must stay, and the timer must be active again so that it can
    // hide the bar later.
    QSignalSpy waited(hideTimer, &QTimer::timeout);
    QTest::mouseMove(window, bar->mapTo(delegate->window(), bar->rect().center()));
    ASSERT_TRUE(waited.wait(20000));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(hideTimer->isActive());

    // The bar's full-screen button is the way out; the bar is back in its place.
    QTest::mouseClick(testsupport::transportOf(ui->mediaControlBox).fullScreenButton, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->window()->isFullScreen(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 72);
    // The bar is once more the last item of the left column, flush with its bottom edge as at the
    // start.
    EXPECT_EQ(ui->bodyLeftBox->height() - (bar->y() + bar->height()), 0);
    EXPECT_FALSE(ui->mediaControlBoxForFullScreen->isVisible());
}

TEST_F(TRVAppDelegateTest, MapWebViewIsMadeWhenTheMapIsFirstShownAndGetsEarlierCallsInOrder)
{
    auto delegate = start();
    // No web view exists yet, so the scripts below have to be held by the page object until there
    // is a view to run them.
    EXPECT_EQ(delegate->window()->findChild<QWebEngineView *>(), nullptr);
    TRVMapPage *page = mainWindowPart<TRVMapPage>(delegate.get());
    page->evaluateScript(TRVMapPage::markerPositionScript(127.0, 37.5));
    page->evaluateScript(TRVMapPage::debugScript(QStringLiteral("GPS Data Count=Zero")));
    // Two position calls stand around one debug call. Run in order they leave a count of 2 and the
    // position 126.5, 37.25; in reverse the position would be 127, 37.5. The status line is empty
    // at the end, while trv.debug still holds the text.
    page->evaluateScript(TRVMapPage::markerPositionScript(126.5, 37.25));
    delegate->clickMediaListViewButton();
    // Choosing the list does not create the view; the first click on the map button does.
    EXPECT_EQ(delegate->window()->findChild<QWebEngineView *>(), nullptr);

    delegate->clickMapViewButton();
    QWebEngineView *map = delegate->window()->findChild<QWebEngineView *>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->objectName(), QStringLiteral("mapWebView"));
    EXPECT_TRUE(MainWindowViews(delegate->window()).mapContainerTopView->isAncestorOf(map));
    // The page loads asynchronously, and its script functions can be called once it reports ready.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->isReady(); }, 30000));
    EXPECT_EQ(map->url(), QUrl(QStringLiteral("qrc:/pages/map2_eng.htm")));
    EXPECT_EQ(runScript(map, QStringLiteral("typeof TRVDebug")), QStringLiteral("function"));
    // The last call cleared the debug line: the three ran in the order they were made.
    EXPECT_EQ(runScript(map,
                  QStringLiteral("[trv.updates, trv.lng, trv.lat, trv.debug, "
                                 "document.getElementById('status').textContent].join('|')")),
        QStringLiteral("2|126.5|37.25|GPS Data Count=Zero|"));

    delegate->clickMediaListViewButton();
    delegate->clickMapViewButton();
    // The same pointer as before: hiding and showing the map reuses the view, and with it the
    // loaded page.
    EXPECT_EQ(delegate->window()->findChild<QWebEngineView *>(), map);
}

TEST_F(TRVAppDelegateTest, OpeningAFolderListsItsRecordingsInOrderAndShowsTheList)
{
    QTemporaryDir card;
    ASSERT_TRUE(card.isValid());
    for (const char *name : { "DCIM/alwa_20230101_120000_F.MP4", "DCIM/alwa_20230101_120000_R.MP4",
             "DCIM/event_20230101_120000_F.mp4", "DCIM/deep/er/motion_20221231_080000_R.mp4",
             "DCIM/notes.txt", "DCIM/alwa_20230101_120000_F.jpg" })
        testsupport::touchFile(card.path(), QLatin1String(name));

    auto delegate = start();
    const MainWindowViews views(delegate->window());
    const MainWindowViews *ui = &views;
    delegate->clickMapViewButton();
    delegate->clickMapViewButton(); // a second click keeps the map
    EXPECT_TRUE(ui->mapContainerView->isVisible());
    EXPECT_EQ(
        ui->informationButtonImageView->property("imageName").toString(), QStringLiteral("information_p"));
    EXPECT_EQ(ui->recordButtonImageView->property("imageName").toString(), QStringLiteral("record_n"));

    // wait() returns for a signal that arrives after it is called, so this relies on the reload
    // being reported from the event loop and not inside openMediaDirectory.
    QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
    delegate->openMediaDirectory(card.path());
    ASSERT_TRUE(reloaded.wait(10000));

    const QStringList names = fileColumn(*delegate->mediaListModel());
    // Four of the six files remain: the text and the image file are left out, the extension
    // matches in upper and lower case, and the file two folders further down is found.
    ASSERT_EQ(names.size(), 4);
    // Sorted by the time in the name and not by folder: 20221231 comes before 20230101. At equal
    // times the event recording comes before the two alwa ones.
    EXPECT_EQ(names.at(0), QStringLiteral("motion_20221231_080000_R.mp4"));
    EXPECT_EQ(names.at(1), QStringLiteral("event_20230101_120000_F.mp4"));
    // These two share their time and kind, so their order is left open and they are compared as a
    // set.
    EXPECT_EQ(QSet<QString>(names.begin() + 2, names.end()),
        (QSet<QString> {
            QStringLiteral("alwa_20230101_120000_F.MP4"), QStringLiteral("alwa_20230101_120000_R.MP4") }));
    EXPECT_EQ(ui->mediaListTableView->model()->rowCount(), 4);
    // A new library always returns to the list.
    EXPECT_TRUE(ui->mediaListTableView->isVisible());
    EXPECT_FALSE(ui->mapContainerView->isVisible());
    EXPECT_EQ(ui->recordButtonImageView->property("imageName").toString(), QStringLiteral("record_p"));

    // A double click on a row asks for it to be played.
    QSignalSpy play(delegate.get(), &TRVAppDelegate::playRequested);
    const QModelIndex secondRow = delegate->mediaListModel()->index(1, 3);
    // The table may still be laying itself out after the reload. A click sent before the row lies
    // inside the viewport would miss it.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return ui->mediaListTableView->viewport()->rect().contains(
            ui->mediaListTableView->visualRect(secondRow).center());
    }));
    const QRect rowRect = ui->mediaListTableView->visualRect(secondRow);
    // As a mouse does it: a click, then the second press arrives as the double click.
    QTest::mouseClick(ui->mediaListTableView->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect.center());
    QTest::mouseDClick(ui->mediaListTableView->viewport(), Qt::LeftButton, Qt::NoModifier, rowRect.center());
    ASSERT_EQ(play.count(), 1);
    // The signal carries the row of the recording, counted from 0, so the second row gives 1.
    EXPECT_EQ(play.at(0).at(0).toLongLong(), 1);

    // An empty folder gives an empty table.
    QTemporaryDir empty;
    delegate->openMediaDirectory(empty.path());
    ASSERT_TRUE(reloaded.wait(10000));
    EXPECT_EQ(delegate->mediaListModel()->rowCount(), 0);
}

TEST_F(TRVAppDelegateTest, DroppingAFileOpensItsFolder)
{
    QTemporaryDir card;
    // Two sibling folders hold one recording each. Listing just the one from A shows that the
    // dropped file's own folder was opened and not the parent of both.
    const QString file = testsupport::touchFile(card.path(), QStringLiteral("A/alwa_20230101_120000_F.mp4"));
    testsupport::touchFile(card.path(), QStringLiteral("B/alwa_20230102_120000_F.mp4"));

    auto delegate = start();
    QSignalSpy reloaded(delegate.get(), &TRVAppDelegate::mediaListReloaded);
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(file) });
    // Item views take their drag and drop events on the viewport, so the events are sent there and
    // not to the table itself.
    QWidget *viewport = MainWindowViews(delegate->window()).mediaListTableView->viewport();
    const QPoint pos = viewport->rect().center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    // A drop follows an accepted drag enter in real use, so the test goes no further if the enter
    // is refused.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(reloaded.wait(10000));
    EXPECT_EQ(fileColumn(*delegate->mediaListModel()),
        QStringList { QStringLiteral("alwa_20230101_120000_F.mp4") });
    // Compared as directories, so that two spellings of the same path do not count as different.
    EXPECT_EQ(QDir(delegate->mediaList()->directoryPath()), QDir(card.filePath(QStringLiteral("A"))));
}

// Runs the application's event loop, so it comes last: the loop ends for good here.
TEST_F(TRVAppDelegateTest, ClosingTheWindowStopsPlaybackAndEndsTheApplication)
{
    auto delegate = start();
    // The player must exist before the close; otherwise finding none afterwards would say nothing
    // about its release.
    ASSERT_NE(delegate->playback(), nullptr);
    bool forcedQuit = false;
    // Queued so that the close happens once exec() is running. Closing earlier could ask a loop to
    // quit that has not started.
    QTimer::singleShot(0, delegate.get(), &TRVAppDelegate::closeWindow);
    QTimer::singleShot(20000, qApp, [&] {
        forcedQuit = true;
        QCoreApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(forcedQuit);
    EXPECT_FALSE(delegate->window()->isVisible());
    // On termination the player and its view are released.
    EXPECT_EQ(delegate->playback(), nullptr);
    EXPECT_EQ(delegate->window()->findChild<QWidget *>(QStringLiteral("video1View")), nullptr);
}

TEST_F(TRVAppDelegateTest, ClockButtonAndShortcutOpenAFreshClockWindow)
{
    auto delegate = start();
    QTest::mouseClick(MainWindowViews(delegate->window()).clockButton, Qt::LeftButton);
    QWidget *first
        = mainWindowPart<TRVWindowLauncher>(delegate.get())->window(TRVWindowLauncher::ClockWindow);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->findChild<TRVTimeSetupController *>());

    // Made after the first window has opened, so the single counted signal belongs to the shortcut
    // alone.
    QSignalSpy opened(mainWindowPart<TRVWindowLauncher>(delegate.get()), &TRVWindowLauncher::opened);
    delegate->window()->activateWindow();
    QTest::keyClick(delegate->window(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<TRVWindowLauncher::Kind>(), TRVWindowLauncher::ClockWindow);
    EXPECT_TRUE(mainWindowPart<TRVWindowLauncher>(delegate.get())
                    ->window(TRVWindowLauncher::ClockWindow)
                    ->isVisible());
}

TEST_F(TRVAppDelegateTest, SettingsWindowOpensFromTheKeyboardAndReplacesTheLastOne)
{
    auto delegate = start();
    // Window shortcuts act in the active window, so the key press has to wait until the main
    // window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->window()));
    QTest::keyClick(delegate->window(), Qt::Key_Comma, Qt::ControlModifier);
    // A guarded pointer, because opening the settings again deletes this window. It turns null
    // then, which is what the later wait looks for.
    QPointer<QWidget> first
        = mainWindowPart<TRVWindowLauncher>(delegate.get())->window(TRVWindowLauncher::SettingsWindow);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowTitle().endsWith(QStringLiteral("[Ver 0.1.0]")));

    MainWindowViews(delegate->window()).settingButton->click();
    QWidget *second
        = mainWindowPart<TRVWindowLauncher>(delegate.get())->window(TRVWindowLauncher::SettingsWindow);
    EXPECT_NE(second, nullptr);
    // Polled, as the old window may be deleted from the event loop some time after the new one has
    // opened.
    EXPECT_TRUE(testsupport::waitUntil([&] { return first.isNull(); }));

    QStringList menu;
    for (const QAction *action : MainWindowViews(delegate->window()).menuButton->menu()->actions())
        menu << action->text();
    EXPECT_TRUE(menu.contains(QStringLiteral("Open Settings File…")));
}

TEST_F(TRVAppDelegateTest, TheMenuShowsEachCommandsShortcutBesideIt)
{
    // As on desktops (GNOME's among them) that leave shortcuts out of pop-up menus by default.
    QStyleHints *hints = QGuiApplication::styleHints();
    const bool shownBefore = hints->showShortcutsInContextMenus();
    hints->setShowShortcutsInContextMenus(false);
    // The hint belongs to the whole application, so the guard puts the old value back however the
    // test ends, and later tests see what they would have seen.
    const auto restore = qScopeGuard([&] { hints->setShowShortcutsInContextMenus(shownBefore); });
    auto delegate = start();
    QMenu *menu = MainWindowViews(delegate->window()).menuButton->menu();
    auto *recorder = new MenuTextRecorder;
    // QWidget::setStyle does not take ownership, so the menu is made the parent and deletes the
    // recorder with itself.
    recorder->setParent(menu);
    menu->setStyle(recorder);
    // The button's menu runs its own loop until it closes: closed as soon as it has been drawn.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        // aboutToShow comes before the menu is on screen. The zero timer fires inside the menu's
        // own loop, where the menu can be exposed, drawn into a grab and closed. Without the
        // close, showMenu() would not return.
        QTimer::singleShot(0, menu, [menu] {
            if (QTest::qWaitForWindowExposed(menu))
                menu->grab();
            menu->close();
        });
    });
    MainWindowViews(delegate->window()).menuButton->showMenu();
    QStringList expected;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // A menu item's style option holds the text and the shortcut joined by a tab, so an action
        // "Quit" with Ctrl+Q is expected as "Quit\tCtrl+Q". Actions without a shortcut are
        // expected as bare text.
        expected << (action->shortcut().isEmpty()
                ? action->text()
                : action->text() + QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText));
    }
    EXPECT_TRUE(expected.contains(QStringLiteral("Quit\tCtrl+Q")))
        << expected.join(QLatin1Char('|')).toStdString();
    for (const QString &item : std::as_const(expected))
        EXPECT_TRUE(recorder->drawn.contains(item))
            << item.toStdString() << " not in " << recorder->drawn.join(QLatin1Char('|')).toStdString();
}

TEST_F(TRVAppDelegateTest, SettingsWindowShowsTheDriveRecordsWindowAndCanFormat)
{
    auto delegate = start();
    delegate->showSettingPanel();
    QWidget *settings
        = mainWindowPart<TRVWindowLauncher>(delegate.get())->window(TRVWindowLauncher::SettingsWindow);
    ASSERT_TRUE(settings);
    auto *format = settings->findChild<QPushButton *>(QStringLiteral("sdcardFormatButton"));
    auto *records = settings->findChild<QPushButton *>(QStringLiteral("driveInfoButton"));
    ASSERT_TRUE(format && records);
    EXPECT_TRUE(format->isEnabled());
    ASSERT_TRUE(records->isVisible());

    records->click();
    QWidget *viewer = settings->findChild<TRVDriveRecordsWindow *>();
    ASSERT_TRUE(viewer);
    // The viewer is found as a child of the settings window, so it is deleted with it, yet it is a
    // top-level window of its own.
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_TRUE(testsupport::waitUntil([&] { return viewer->isVisible(); }));

    format->click();
    QWidget *formatter
        = mainWindowPart<TRVWindowLauncher>(delegate.get())->window(TRVWindowLauncher::FormatWindow);
    ASSERT_TRUE(formatter);
    EXPECT_TRUE(formatter->isVisible());
}

TEST_F(TRVAppDelegateTest, SpeedUnitIsReadAtStartUpWithoutBlocking)
{
    // Made without applicationDidFinishLaunching(), so the read is shown to begin with the
    // delegate itself. The spy is connected after construction and still catches the signal, so
    // the constructor does not wait for the result.
    auto delegate = std::make_unique<TRVAppDelegate>();
    QSignalSpy read(delegate.get(), &TRVAppDelegate::speedUnitRead);
    // No card here: the read ends on its own and leaves kilometres.
    ASSERT_TRUE(read.wait(20000));
    EXPECT_FALSE(read.at(0).at(0).toBool());
    // The unit was read without opening the settings window.
    EXPECT_EQ(mainWindowPart<TRVWindowLauncher>(delegate.get())->window(TRVWindowLauncher::SettingsWindow),
        nullptr);

    // The record's value: 0 kilometres, 1 miles, others leave it as it was.
    TRVSpeedUnit unit;
    const struct
    {
        quint32 value;
        bool miles;
    } cases[] = { { 1, true }, { 2, true }, { 0, false }, { 255, false } };
    // One object goes through all the cases, so their order matters: 2 comes after 1 and must keep
    // miles, 255 comes after 0 and must keep kilometres. Testing the odd values in both states
    // shows that they change nothing.
    for (const auto &c : cases) {
        unit.setRecordValue(c.value);
        EXPECT_EQ(unit.isMiles(), c.miles) << c.value;
    }
}
