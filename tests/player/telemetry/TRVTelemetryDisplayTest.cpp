// The telemetry display over a store filled by the real reader: sample choice, texts, map calls,
// and no reads of the store while a load fills it.
#include "TRVTelemetryDisplay.h"
#include "GraphView.h"
#include "TRVMapPage.h"
#include "TRVMapScriptSink.h"
#include "TRVTexts.h"
#include "TelemetryStores.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Keeps each script text in call order instead of running it, so a test can compare exactly what
// the display sent to the map page, and that nothing more was sent.
class ScriptLog : public TRVMapScriptSink
{
public:
    void evaluateScript(const QString &script) override { scripts.append(script); }
    QStringList scripts;
};

class TelemetryDisplay : public ::testing::Test
{
protected:
    TelemetryDisplay()
        : display(fields(), &graph, &page)
    { }

    TRVTelemetryDisplay::Fields fields()
    {
        // The order must match the members of Fields. Every entry is a QLabel, so two swapped ones
        // would still compile and only show up as texts in the wrong label.
        return { &x, &y, &z, &speed, &longitude, &latitude, &hdop, &satellites };
    }

    // Follows the order a load needs: beginLoad() makes the display let go of the store, the store
    // is refilled, and handOver() gives it back. May be called again in one test to play a further
    // recording on the same display.
    void show(const QVector<TelemetrySample> &samples)
    {
        display.beginLoad();
        loadStore(store, samples);
        display.handOver(&store);
        // The hand-over itself sends a track call. Dropping it here leaves only the calls made by
        // later updates for the tests to compare.
        page.scripts.clear();
    }

    // Members are built in this order and destroyed in reverse. The display comes last because its
    // constructor takes pointers to the labels, the graph and the page, which therefore exist
    // before it and outlive it.
    QLabel x, y, z, speed, longitude, latitude, hdop, satellites;
    GraphView graph;
    ScriptLog page;
    TRVBlackBoxData store;
    TRVTelemetryDisplay display;
};

// The display shows raw values divided by 256, so X = 64 reads +0.25 and the default Z of 256 is
// one whole unit. The position is an ordinary valid fix.
TelemetrySample gsensor(int X, int Y = 0, int Z = 256)
{
    TelemetrySample sample = fix(3735.1234, 'N', 12700.5, 'E');
    sample.X = X;
    sample.Y = Y;
    sample.Z = Z;
    return sample;
}

} // namespace

TEST(SampleIndex, TruncatesAndClampsToTheLastSample)
{
    struct Case
    {
        double position;
        std::size_t count;
        std::size_t index;
    };
    const Case cases[] = {
        { 0.0, 100, 0 },
        { 0.999, 100, 99 },
        { 1.0, 100, 99 },
        { 0.5, 100, 50 },
        { 0.0099, 100, 0 },
        { 1.7, 100, 99 },
        { -0.2, 100, 99 },
        { std::numeric_limits<double>::quiet_NaN(), 100, 99 },
        { 0.5, 1, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TRVTelemetryDisplay::sampleIndex(c.position, c.count), c.index) << c.position;
}

TEST_F(TelemetryDisplay, ShowsTheSampleOfThePlayPosition)
{
    QVector<TelemetrySample> samples;
    for (int i = 0; i < 100; ++i)
        samples.append(gsensor(2 * i));
    show(samples);
    ASSERT_TRUE(graph.values());
    EXPECT_EQ(graph.values()->size(), 100u);

    // Sample i holds X = 2 * i. Position 0.999 picks sample 99, and 198 / 256 = 0.773 shows as
    // +0.77. Position 0.01 picks sample 1, and 2 / 256 = 0.0078 rounds to +0.01. As a float, 0.01
    // is slightly smaller and would pick sample 0, so the index has to come from the double.
    struct Case
    {
        double position;
        const char *text;
    };
    for (const Case &c : { Case { 0.0, "X=0.00" }, Case { 0.999, "X=+0.77" }, Case { 1.0, "X=+0.77" },
             Case { 0.01, "X=+0.01" } }) {
        display.updateByPlayPosition(c.position);
        EXPECT_EQ(x.text(), QLatin1String(c.text)) << c.position;
        // The graph's position has passed through a float, so the expected value takes the same
        // rounding before the comparison.
        EXPECT_DOUBLE_EQ(graph.timePosition(), double(float(c.position)));
    }
}

TEST_F(TelemetryDisplay, FormatsTheGSensorValuesWithTheirSign)
{
    show({ gsensor(64, -384, 0) });
    display.updateByPlayPosition(0.0);
    EXPECT_EQ(x.text(), QStringLiteral("X=+0.25"));
    EXPECT_EQ(y.text(), QStringLiteral("Y=-1.50"));
    EXPECT_EQ(z.text(), QStringLiteral("Z=0.00"));
    // Negative zero must not bring a minus sign with it; zero is shown without any sign.
    EXPECT_EQ(TRVTelemetryDisplay::gsensorText("X", -0.0), QStringLiteral("X=0.00"));
}

// Degrees are the digits before the last two whole ones, and the rest is minutes: 3735.1234 is 37
// + 35.1234 / 60 = 37.585390. The map call takes longitude first, with six decimals, while the
// labels show four. With four samples, the positions 0, 0.25, 0.5 and 0.75 pick one each.
TEST_F(TelemetryDisplay, TakesTheHemisphereFromEachSample)
{
    show({ fix(3735.1234, 'S', 12700.5, 'E', 10.0), fix(3735.1234, 'N', 12700.5, 'E', 10.0),
        fix(3735.1234, 'N', 5822.8955, 'W', 10.0), fix(3735.1234, ' ', 12700.5, ' ', 10.0) });
    struct Case
    {
        double position;
        const char *call;
        const char *latitude;
        const char *longitude;
    };
    const Case cases[] = {
        { 0.0, "setLatLag('127.008333','-37.585390')", "-37.5854", "127.0083" },
        { 0.25, "setLatLag('127.008333','37.585390')", "37.5854", "127.0083" },
        { 0.5, "setLatLag('-58.381592','37.585390')", "37.5854", "-58.3816" },
        // Any letter other than N or E counts as south or west.
        { 0.75, "setLatLag('-127.008333','-37.585390')", "-37.5854", "-127.0083" },
    };
    for (const Case &c : cases) {
        page.scripts.clear();
        display.updateByPlayPosition(c.position);
        EXPECT_EQ(page.scripts, QStringList { QLatin1String(c.call) }) << c.position;
        EXPECT_EQ(latitude.text(), QLatin1String(c.latitude)) << c.position;
        EXPECT_EQ(longitude.text(), QLatin1String(c.longitude)) << c.position;
    }
}

TEST_F(TelemetryDisplay, NorthAgainInTheNextRecording)
{
    // South and west come first, so a sign kept over from the earlier recording would turn the
    // second one negative.
    show({ fix(3735.1234, 'S', 12700.5, 'W') });
    display.updateByPlayPosition(0.0);
    EXPECT_EQ(latitude.text(), QStringLiteral("-37.5854"));
    show({ fix(3735.1234, 'N', 12700.5, 'E') });
    display.updateByPlayPosition(0.0);
    EXPECT_EQ(page.scripts, QStringList { QStringLiteral("setLatLag('127.008333','37.585390')") });
    EXPECT_EQ(latitude.text(), QStringLiteral("37.5854"));
}

// The label cuts the speed to a whole number, 59.9 to 59, and the unit only selects the suffix
// without converting the value. A speed that is not finite reads as 0.
TEST_F(TelemetryDisplay, ShowsSpeedAsStoredInItsUnit)
{
    show({ fix(3735.1234, 'N', 12700.5, 'E', 59.9, 0), fix(3735.1234, 'N', 12700.5, 'E', 59.9, 1) });
    display.updateByPlayPosition(0.0);
    EXPECT_EQ(speed.text(), QStringLiteral("59 Km/h"));
    EXPECT_EQ(hdop.text(), QStringLiteral("0.9"));
    EXPECT_EQ(satellites.text(), QStringLiteral("7"));
    display.updateByPlayPosition(0.5);
    EXPECT_EQ(speed.text(), QStringLiteral("59 Mi/h"));
    EXPECT_EQ(TRVTelemetryDisplay::speedText(std::numeric_limits<double>::infinity(), false),
        QStringLiteral("0 Km/h"));
}

TEST_F(TelemetryDisplay, RecordingWithoutGpsSendsTheDebugCallAndTellsTheUserInTheirWords)
{
    // A recording with a fix goes first, so that the labels hold texts which the empty recording
    // has to clear.
    show({ fix(3735.1234, 'N', 12700.5, 'E', 33.0) });
    display.updateByPlayPosition(0.0);
    show({});
    display.updateByPlayPosition(0.3);
    ASSERT_FALSE(trText("map.no_position").isEmpty());
    EXPECT_EQ(page.scripts,
        (QStringList { QStringLiteral("TRVDebug('GPS Data Count=Zero')"),
            TRVMapPage::statusScript(trText("map.no_position")) }));
    // Without samples the text is a fixed "+0.00", unlike a measured zero, which shows as "0.00".
    EXPECT_EQ(x.text(), QStringLiteral("X=+0.00"));
    EXPECT_EQ(z.text(), QStringLiteral("Z=+0.00"));
    for (QLabel *field : { &speed, &longitude, &latitude, &hdop, &satellites })
        EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();
    // The graph still gets a list, an empty one; a null list is what it has during a load.
    ASSERT_TRUE(graph.values());
    EXPECT_TRUE(graph.values()->empty());
}

TEST_F(TelemetryDisplay, SendsTheTrackOnceAtTheHandOver)
{
    // Spelled out instead of using show(), which would throw away the track call under test. The
    // fix at 0, 0 is left out of the track. Speeds are sent in km/h, so 30 in unit 1 becomes 48.3,
    // and each point has latitude first, unlike setLatLag.
    display.beginLoad();
    loadStore(store,
        { fix(3735.1234, 'S', 12700.5, 'E', 59.9), fix(0.0, 'N', 0.0, 'E'),
            fix(3735.2, 'S', 12700.6, 'E', 30.0, 1) });
    display.handOver(&store);
    EXPECT_EQ(page.scripts,
        QStringList { QStringLiteral("trvSetTrack([[-37.585390,127.008333,59.9],"
                                     "[-37.586667,127.010000,48.3]])") });
    page.scripts.clear();
    // Leaves the store empty. The second hand-over then shows that an empty track is sent too,
    // which replaces the earlier one.
    show({});
    display.beginLoad();
    display.handOver(&store);
    EXPECT_EQ(page.scripts, QStringList { QStringLiteral("trvSetTrack([])") });
}

TEST_F(TelemetryDisplay, SkipsUpdatesWhileTheStoreIsBeingFilled)
{
    show({ gsensor(64), gsensor(128) });
    display.updateByPlayPosition(0.0);
    EXPECT_EQ(x.text(), QStringLiteral("X=+0.25"));

    display.beginLoad();
    EXPECT_FALSE(display.isShowingStore());
    EXPECT_FALSE(graph.values());
    loadStore(store, { gsensor(-256) });
    page.scripts.clear();
    // Between beginLoad() and handOver() an update must change nothing: the label keeps the old
    // text, the page gets no call and the graph stays at 0.
    display.updateByPlayPosition(0.9);
    EXPECT_EQ(x.text(), QStringLiteral("X=+0.25"));
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_DOUBLE_EQ(graph.timePosition(), 0.0);

    display.handOver(&store);
    display.updateByPlayPosition(0.9);
    EXPECT_EQ(x.text(), QStringLiteral("X=-1.00"));
}

TEST(MapPageScripts, QuoteTextsAsScriptStrings)
{
    EXPECT_EQ(TRVMapPage::debugScript(QStringLiteral("GPS Data Count=Zero")),
        QStringLiteral("TRVDebug('GPS Data Count=Zero')"));
    // Apostrophe, backslash and line break are escaped so that they cannot end or split the quoted
    // script string; "</script>" passes unchanged.
    EXPECT_EQ(TRVMapPage::debugScript(QStringLiteral("it's\\ \n</script>")),
        QStringLiteral("TRVDebug('it\\'s\\\\ \\n</script>')"));
    EXPECT_EQ(TRVMapPage::markerPositionScript(127.016667, 37.585),
        QStringLiteral("setLatLag('127.016667','37.585000')"));
    // A point with a NaN in it is dropped whole, not sent with a gap.
    EXPECT_EQ(TRVMapPage::trackScript({ { 1.0, 2.0, std::nan("") }, { 1.5, 2.5, 3.0 } }),
        QStringLiteral("trvSetTrack([[1.500000,2.500000,3.0]])"));
}
