/*
 * Checks a progress bar, the status text it writes to a label, and the shared controller that
 * draws running bars on the application icon and announces them to a launcher over D-Bus. Bars
 * join and leave the controller's list by themselves as their value changes, and the controller
 * outlives each test, so a test must leave no bar behind. The fixture replaces the bar's clock
 * with a number moved by hand, which makes the estimates exact. The bus test runs its own daemon
 * and afterwards gives the controller the session bus again.
 */
#include "RQProgressIndicator.h"
#include "RQProgressIndicatorController.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

#include "ResourceImages.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Receives the launcher signal: QDBusConnection::connect needs an object with a matching slot.
// Updates are kept in order of arrival, so the test can tell the first from the second.
class LauncherListener : public QObject
{
    Q_OBJECT
public:
    QList<QPair<QString, QVariantMap>> updates;
public slots:
    void onUpdate(const QString &app, const QVariantMap &properties) { updates.append({ app, properties }); }
};

namespace {

RQProgressIndicatorController *controller()
{
    return RQProgressIndicatorController::sharedInstance();
}

struct ProgressFixture : ::testing::Test
{
    // Milliseconds. The clock given to the bar reads this member at each call, so raising it is
    // enough to let time pass.
    qint64 now = 1000000;
    QLabel label;
    std::unique_ptr<RQProgressIndicator> bar;

    void SetUp() override
    {
        bar = std::make_unique<RQProgressIndicator>();
        bar->setRange(0, 100);
        bar->setProgressText(&label);
        bar->setClock([this] { return now; });
    }
    void TearDown() override
    {
        // Destroying the bar first shows that it removes itself from the list. A bar left there
        // would be a dangling pointer for the next test.
        bar.reset();
        ASSERT_TRUE(controller()->progressIndicators().isEmpty());
    }
};

} // namespace

TEST_F(ProgressFixture, MovesInWholeRoundedSteps)
{
    bar->setDoubleValue(41.2);
    EXPECT_EQ(bar->value(), 41);
    // 41.4 rounds to the 41 already shown, so the whole call is dropped and even doubleValue()
    // keeps 41.2. Small steps must therefore be added up by the caller: adding 0.2 to
    // doubleValue() each time would never get past 41.2.
    bar->setDoubleValue(41.4);
    EXPECT_EQ(bar->value(), 41);
    EXPECT_DOUBLE_EQ(bar->doubleValue(), 41.2); // nothing happened
    bar->setDoubleValue(41.6);
    EXPECT_EQ(bar->value(), 42);
}

TEST_F(ProgressFixture, DockListEntersAndLeavesAtTheEndsOfTheRange)
{
    ASSERT_TRUE(bar->drawDockProgress());
    // Both ends of the range count as not running; only a value between them puts the bar on the
    // list.
    bar->setDoubleValue(0);
    EXPECT_FALSE(controller()->progressIndicators().contains(bar.get()));
    bar->setDoubleValue(30);
    EXPECT_TRUE(controller()->progressIndicators().contains(bar.get()));
    bar->setDoubleValue(100);
    EXPECT_FALSE(controller()->progressIndicators().contains(bar.get()));

    bar->setDoubleValue(50);
    bar->setDrawDockProgress(false);
    EXPECT_FALSE(controller()->progressIndicators().contains(bar.get()));
    bar->setDoubleValue(60); // flag off: stays out
    EXPECT_FALSE(controller()->progressIndicators().contains(bar.get()));
    // The flag acts at once in both directions. The bar stands at 60, inside the range, so it
    // returns without a new value.
    bar->setDrawDockProgress(true);
    EXPECT_TRUE(controller()->progressIndicators().contains(bar.get()));
    // The destroyed bar leaves the list (checked in TearDown).
}

TEST_F(ProgressFixture, StatusTextWithPercentageAndEstimate)
{
    bar->setDisplayPercentage(true);
    bar->setDoubleValue(20);
    EXPECT_EQ(label.text(), QStringLiteral("20 % completed"));
    now += 400; // within the first half second: no estimate yet
    bar->setDoubleValue(21);
    EXPECT_EQ(label.text(), QStringLiteral("21 % completed"));
    now += 3600; // 4 s after 20 %: r = 0.6 / (0.2 / 4) = 12 s
    bar->setDoubleValue(40);
    EXPECT_EQ(label.text(), QStringLiteral("40 % completed - Less than a minute remaining"));

    bar->setDisplayPercentage(false);
    now += 100;
    bar->setDoubleValue(41);
    EXPECT_EQ(label.text(), QStringLiteral("Less than a minute remaining"));
}

TEST_F(ProgressFixture, NoEstimateWithoutProgressOrGoingBack)
{
    bar->setDoubleValue(20);
    now += 2000;
    // One percent in 2 s is 0.005 a second; the remaining 0.79 then takes 158 s, which is worded
    // as three minutes.
    bar->setDoubleValue(21);
    EXPECT_EQ(label.text(), QStringLiteral("About three minutes remaining"));
    // No progress since the starting point would mean a speed of 0 and a division by it, so the
    // earlier text stays.
    bar->setDoubleValue(20); // back to the fraction measured from: no speed, no new estimate
    EXPECT_EQ(label.text(), QStringLiteral("About three minutes remaining"));
    now += 1000;
    bar->setDoubleValue(10); // went back: measuring restarts here, the old text goes
    EXPECT_EQ(label.text(), QString());
    now += 1000;
    bar->setDoubleValue(15); // 5 % in 1 s from 10 %: 18 s
    EXPECT_EQ(label.text(), QStringLiteral("Less than a minute remaining"));

    bar->setDisplayPercentage(true);
    now += 1000;
    // Below the 10 % measured from, so measuring starts again and only the percentage is left to
    // show.
    bar->setDoubleValue(5);
    EXPECT_EQ(label.text(), QStringLiteral("5 % completed"));
}

TEST(RQProgressIndicator, EstimatePhrases)
{
    // The cases sit on both sides of the limits. A further minute is named once the time is more
    // than 15 s past a full one: 75 s is one minute, 76 s two. From 11 to 50 s no number is given,
    // and 5 s is the least ever named, even for 0.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        { 616, "About 11 minutes remaining" },
        { 615, "About ten minutes remaining" },
        { 556, "About ten minutes remaining" },
        { 555, "About nine minutes remaining" },
        { 300, "About five minutes remaining" },
        { 76, "About two minutes remaining" },
        { 75, "About one minute remaining" },
        { 50, "Less than a minute remaining" },
        { 11, "Less than a minute remaining" },
        { 10, "About ten seconds remaining" },
        { 5, "About five seconds remaining" },
        { 0, "About five seconds remaining" },
        { 3600, "About 60 minutes remaining" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RQProgressIndicator::estimateText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(RQProgressIndicatorController, DrawsRowsOverTheIconAndRestoresIt)
{
    RQProgressIndicatorController *c = controller();
    QPixmap base(128, 128);
    // On a plain black icon, whatever is blue or grey must come from a bar.
    base.fill(Qt::black);
    c->setDockIcon(QIcon(base));

    RQProgressIndicator first, second;
    first.setRange(0, 100);
    second.setRange(0, 100);
    first.setDoubleValue(50);
    second.setDoubleValue(25);
    // The order of joining the list decides the row: the first bar takes the lowest one.
    ASSERT_EQ(c->progressIndicators(), (QList<RQProgressIndicator *> { &first, &second }));

    // Loose limits, because the same checks have to hold for bars made from pictures and for bars
    // drawn without them.
    const auto isBlue = [](QColor p) { return p.blue() > p.red() + 40; };
    const auto isGrey = [](QColor p) { return p.red() > 100 && std::abs(p.red() - p.blue()) < 30; };
    for (const bool withImages : { true, false }) {
        if (withImages) {
            c->setBarImages(imageNamed(QStringLiteral("blueProgress")),
                imageNamed(QStringLiteral("greyProgress")), imageNamed(QStringLiteral("barberProgress")));
        } else {
            // With empty pixmaps the controller has to draw the bars by itself.
            c->setBarImages({}, {}, {});
        }
        const QImage icon = c->renderDockIcon().toImage();
        // Row 0 sits on the lower edge, row 1 16 points above it.
        const int row0 = 127 - 5, row1 = 127 - 16 - 5;
        // The fill ends near x 64 for 50 % and near x 32 for 25 % of the 128 wide icon, so each
        // pair of probes lies on both sides of that end.
        EXPECT_TRUE(isBlue(icon.pixelColor(40, row0))) << withImages;
        EXPECT_TRUE(isGrey(icon.pixelColor(90, row0))) << withImages;
        EXPECT_TRUE(isBlue(icon.pixelColor(10, row1))) << withImages;
        EXPECT_TRUE(isGrey(icon.pixelColor(40, row1))) << withImages;
        EXPECT_EQ(icon.pixelColor(40, 127 - 40), QColor(Qt::black)) << withImages;
    }

    bool animating = false;
    second.setIndeterminate(true);
    c->renderDockIcon(&animating);
    EXPECT_TRUE(animating);
    c->drawProgressIndicators();
    EXPECT_TRUE(c->isRedrawScheduled()); // the pole keeps turning
    EXPECT_FALSE(QApplication::windowIcon().isNull());

    // One bar reaches the end of its range and the other gives up its flag; with the list empty,
    // the next draw puts the plain icon back and stops the redraws.
    first.setDoubleValue(100);
    second.setDrawDockProgress(false);
    c->drawProgressIndicators();
    EXPECT_FALSE(c->isRedrawScheduled());
    const QImage restored = QApplication::windowIcon().pixmap(128, 128).toImage();
    EXPECT_EQ(restored.pixelColor(40, 127 - 5), QColor(Qt::black));
}

TEST(RQProgressIndicatorController, TellsTheLauncherOverTheSessionBus)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon not installed";
    QProcess bus;
    // A private bus keeps the test's signals off the user's desktop and lets it run without a
    // session bus.
    bus.start(daemon,
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address") });
    ASSERT_TRUE(bus.waitForStarted());
    // The daemon prints its address as one line; reading before the line is complete could give a
    // cut address.
    ASSERT_TRUE(testsupport::waitUntil([&bus] { return bus.canReadLine(); }));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("ctl-sender"));
    QDBusConnection listener = QDBusConnection::connectToBus(address, QStringLiteral("ctl-listener"));
    ASSERT_TRUE(sender.isConnected() && listener.isConnected());

    LauncherListener receiver;
    // The empty service name accepts any sender. This must be connected before the first draw,
    // since D-Bus does not keep signals for late listeners.
    ASSERT_TRUE(listener.connect(QString(), RQProgressIndicatorController::launcherObjectPath(),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &receiver,
        SLOT(onUpdate(QString, QVariantMap))));

    RQProgressIndicatorController *c = controller();
    c->setLauncherConnection(sender);
    {
        // The inner scope ends the bar's life between the two draws: the first announces 0.4 as
        // visible, the second finds no bar and announces that nothing is to be shown.
        RQProgressIndicator bar;
        bar.setRange(0, 100);
        bar.setDoubleValue(40);
        c->drawProgressIndicators();
    }
    c->drawProgressIndicators();
    ASSERT_TRUE(testsupport::waitUntil([&receiver] { return receiver.updates.size() >= 2; }));
    // The controller is shared, so it must let go of this connection before the daemon is killed,
    // or later tests would send to a dead bus.
    c->setLauncherConnection(QDBusConnection::sessionBus());

    EXPECT_EQ(receiver.updates.at(0).first, QStringLiteral("application://torva-viewer.desktop"));
    EXPECT_DOUBLE_EQ(receiver.updates.at(0).second.value(QStringLiteral("progress")).toDouble(), 0.4);
    EXPECT_TRUE(receiver.updates.at(0).second.value(QStringLiteral("progress-visible")).toBool());
    EXPECT_FALSE(receiver.updates.at(1).second.value(QStringLiteral("progress-visible")).toBool());

    bus.kill();
    bus.waitForFinished();
}

#include "ProgressIndicatorTest.moc"
