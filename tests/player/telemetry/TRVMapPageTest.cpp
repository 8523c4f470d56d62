// The real map page in Qt WebEngine, driven by the telemetry display through TRVMapPage: marker,
// following view, speed-coloured track, tiles from the configured address with our user agent, and
// a page that keeps working when no tile can be loaded.
#include "TRVMapPage.h"
#include "GraphView.h"
#include "MapSettingsKeys.h"
#include "TRVTelemetryDisplay.h"
#include "TRVTexts.h"
#include "TelemetryStores.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <memory>

namespace {

// The page runs in a web process that shares two busy cores with the other tests: its answers are
// waited for longer than the usual ten seconds.
bool pageWait(const std::function<bool()> &ready)
{
    return testsupport::waitUntil(ready, 30000);
}

// Answers every request with one PNG tile and notes the request line and user agent.
class TileServer : public QObject
{
public:
    TileServer()
    {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(170, 211, 223));
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    QStringList paths;
    QStringList userAgents;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> lines = request.split('\n');
        paths.append(QString::fromLatin1(lines.first().split(' ').value(1)));
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents.append(QString::fromLatin1(line.mid(11).trimmed()));
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
        socket->disconnectFromHost();
        m_requests.remove(socket);
    }

    QTcpServer m_server;
    QByteArray m_png;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

class MapPageFixture : public ::testing::Test
{
protected:
    void open(const QString &tileUrl, const QString &pageName = QStringLiteral("map2_eng"))
    {
        QSettings().setValue(QLatin1String(MapSettingsKeys::MapTileUrl), tileUrl);
        view.resize(334, 300);
        view.show();
        page = std::make_unique<TRVMapPage>(&view);
        QSignalSpy loaded(page.get(), &TRVMapPage::pageLoaded);
        page->loadPage(pageName);
        ASSERT_TRUE(loaded.wait(60000)) << "page did not load";
        ASSERT_TRUE(loaded.first().first().toBool());
        EXPECT_FALSE(view.acceptDrops()) << "a dropped file would replace the page";
    }

    ~MapPageFixture() override { QSettings().remove(QLatin1String(MapSettingsKeys::MapTileUrl)); }

    QVariant evaluate(const QString &script)
    {
        QVariant result;
        bool done = false;
        view.page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 20000)) << script.toStdString();
        return result;
    }

    QJsonObject state()
    {
        return QJsonDocument::fromJson(evaluate(QStringLiteral("trvState()")).toString().toUtf8()).object();
    }

    QWebEngineView view;
    std::unique_ptr<TRVMapPage> page;
};

double latOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toObject().value(QLatin1String("lat")).toDouble();
}
double lngOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toObject().value(QLatin1String("lng")).toDouble();
}

} // namespace

TEST_F(MapPageFixture, DisplayMovesTheMarkerAlongTheSpeedColouredTrack)
{
    TileServer tiles;
    open(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(tiles.port()));

    QLabel x, y, z, speed, longitude, latitude, hdop, satellites;
    GraphView graph;
    TRVTelemetryDisplay display(
        { &x, &y, &z, &speed, &longitude, &latitude, &hdop, &satellites }, &graph, page.get());
    TRVBlackBoxData store;
    QVector<TelemetrySample> samples;
    for (int i = 0; i < 10; ++i) // south of the equator, going east, from standstill to 120 km/h
        samples.append(fix(3735.1234, 'S', 12700.5 + 0.05 * i, 'E', i * 120.0 / 9));
    display.beginLoad();
    loadStore(store, samples);
    display.handOver(&store);
    display.updateByPlayPosition(0.55);

    ASSERT_TRUE(pageWait([&] { return state().value(QLatin1String("updates")).toInt() == 1; }));
    QJsonObject s = state();
    EXPECT_TRUE(s.value(QLatin1String("markerOnMap")).toBool());
    EXPECT_NEAR(latOf(s, "marker"), -37.585390, 1e-9);
    EXPECT_NEAR(lngOf(s, "marker"), 127.008333 + 0.25 / 60, 1e-6);
    EXPECT_TRUE(s.value(QLatin1String("markerInView")).toBool());
    EXPECT_EQ(s.value(QLatin1String("coords")).toString(), QStringLiteral("-37.585390, 127.012500"));
    const QJsonObject track = s.value(QLatin1String("track")).toObject();
    EXPECT_TRUE(track.value(QLatin1String("onMap")).toBool());
    EXPECT_EQ(track.value(QLatin1String("points")).toInt(), 10);
    EXPECT_EQ(track.value(QLatin1String("segments")).toInt(), 9);
    const QJsonArray colours = track.value(QLatin1String("colours")).toArray();
    ASSERT_GE(colours.size(), 3);
    EXPECT_EQ(colours.first().toString(), QStringLiteral("hsl(110, 85%, 42%)")) << "slow start green";
    EXPECT_EQ(colours.last().toString(), QStringLiteral("hsl(10, 85%, 42%)")) << "fast end red";

    // Tiles come from the configured address, asked for with our user agent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tiles.userAgents.isEmpty(); }, 90000));
    EXPECT_EQ(tiles.userAgents.first(), QLatin1String(TRVMapPage::kUserAgent));
    EXPECT_TRUE(tiles.paths.first().endsWith(QLatin1String(".png"))) << tiles.paths.first().toStdString();
    EXPECT_TRUE(state().value(QLatin1String("tiles")).toBool());

    // A recording without GPS: the track is cleared and the status line says so.
    display.beginLoad();
    loadStore(store, {});
    display.handOver(&store);
    display.updateByPlayPosition(0.1);
    ASSERT_TRUE(pageWait(
        [&] { return state().value(QLatin1String("status")).toString() == trText("map.no_position"); }));
    s = state();
    EXPECT_FALSE(s.value(QLatin1String("track")).toObject().value(QLatin1String("onMap")).toBool());
    EXPECT_EQ(s.value(QLatin1String("updates")).toInt(), 1);
}

TEST_F(MapPageFixture, TrackSentWhileTheViewIsSqueezedIsFittedOnceItHasRoom)
{
    // The map sits behind the list until the user switches to it, squeezed to a strip.
    open(QStringLiteral("http://127.0.0.1:1/{z}/{x}/{y}.png"));
    const QString mapHeight = QStringLiteral("trv.map.getSize().y");
    view.resize(100, 30); // 12 points of map over the status line
    ASSERT_TRUE(pageWait([&] { return evaluate(mapHeight).toInt() == 12; }));
    evaluate(QStringLiteral("trvSetTrack([[37.55477,126.970767,17],[37.555747,126.971713,43]])"));
    view.resize(334, 300);
    ASSERT_TRUE(pageWait([&] { return evaluate(mapHeight).toInt() == 282; }));
    ASSERT_TRUE(pageWait([&] { return state().value(QLatin1String("zoom")).toInt() >= 15; }))
        << "zoom " << state().value(QLatin1String("zoom")).toInt();
    EXPECT_TRUE(evaluate(QStringLiteral("trv.map.getBounds().contains(trv.track.getBounds())")).toBool());
}

TEST_F(MapPageFixture, ViewFollowsTheMarkerOnlyWhenItLeavesTheMiddle)
{
    open(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")); // nothing listens: no tiles
    page->evaluateScript(TRVMapPage::markerPositionScript(127.0, 37.5));
    ASSERT_TRUE(pageWait([&] { return state().value(QLatin1String("updates")).toInt() == 1; }));
    QJsonObject s = state();
    EXPECT_NEAR(latOf(s, "center"), 37.5, 1e-6) << "first fix centres the view";
    EXPECT_NEAR(lngOf(s, "center"), 127.0, 1e-6);

    // A few metres: the view stays.
    page->evaluateScript(TRVMapPage::markerPositionScript(127.0002, 37.5001));
    ASSERT_TRUE(pageWait([&] { return state().value(QLatin1String("updates")).toInt() == 2; }));
    s = state();
    EXPECT_EQ(s.value(QLatin1String("pans")).toInt(), 0);
    EXPECT_NEAR(lngOf(s, "center"), 127.0, 1e-6);

    // Past the edge of the middle part: the view glides until the marker is inside again.
    page->evaluateScript(TRVMapPage::markerPositionScript(127.004, 37.5001));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QJsonObject now = state();
            return now.value(QLatin1String("pans")).toInt() == 1
                && std::fabs(lngOf(now, "center") - 127.004) < 1e-5;
        },
        20000));

    // Without tiles the page still shows marker and coordinates.
    s = state();
    EXPECT_GT(s.value(QLatin1String("tileErrors")).toInt(), 0);
    EXPECT_TRUE(s.value(QLatin1String("markerOnMap")).toBool());
    EXPECT_EQ(s.value(QLatin1String("coords")).toString(), QStringLiteral("37.500100, 127.004000"));

    page->evaluateScript(TRVMapPage::statusScript(QStringLiteral("it's fine")));
    ASSERT_TRUE(pageWait(
        [&] { return state().value(QLatin1String("status")).toString() == QLatin1String("it's fine"); }));
}

TEST_F(MapPageFixture, KoreanPageTakesTheSameCalls)
{
    open(QStringLiteral("not a web address"), QStringLiteral("map2"));
    EXPECT_EQ(state().value(QLatin1String("tileUrl")).toString(),
        QLatin1String(MapSettingsKeys::DefaultMapTileUrl));
    page->evaluateScript(TRVMapPage::trackScript({ { 37.5, 127.0, 10.0 }, { 37.51, 127.01, 50.0 } }));
    page->evaluateScript(TRVMapPage::markerPositionScript(127.0, 37.5));
    ASSERT_TRUE(pageWait([&] { return state().value(QLatin1String("updates")).toInt() == 1; }));
    const QJsonObject s = state();
    EXPECT_TRUE(s.value(QLatin1String("track")).toObject().value(QLatin1String("onMap")).toBool());
    EXPECT_TRUE(s.value(QLatin1String("markerInView")).toBool());
    EXPECT_EQ(s.value(QLatin1String("pans")).toInt(), 0) << "track fitted inside the middle part";
}

// The main window makes its web view only when the map is first shown; a long playback before that
// must not grow the queue without end, nor lose the track, the debug line or the latest position.
TEST_F(MapPageFixture, CallsMadeBeforeThereIsAViewRunInOrderOnceItComes)
{
    page = std::make_unique<TRVMapPage>(nullptr);
    page->loadPage(QStringLiteral("map2_eng"));
    page->evaluateScript(TRVMapPage::trackScript({ { 37.5, 127.0, 10.0 }, { 37.51, 127.01, 50.0 } }));
    page->evaluateScript(TRVMapPage::debugScript(QStringLiteral("GPS Data Count=Zero")));
    constexpr int kMoves = 5000;
    for (int i = 0; i < kMoves; ++i)
        page->evaluateScript(TRVMapPage::markerPositionScript(127.0 + i * 1e-6, 37.5));
    EXPECT_FALSE(page->isReady());

    view.resize(334, 300);
    view.show();
    QSignalSpy loaded(page.get(), &TRVMapPage::pageLoaded);
    page->setView(&view);
    EXPECT_EQ(page->view(), &view);
    ASSERT_TRUE(loaded.wait(60000)) << "page did not load";
    ASSERT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(view.url(), QUrl(QStringLiteral("qrc:/pages/map2_eng.htm")));

    // The oldest moves gave way; everything else arrived, the track and debug line before the moves.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return std::abs(state().value(QLatin1String("lng")).toDouble() - (127.0 + (kMoves - 1) * 1e-6))
                < 1e-9;
        },
        60000));
    const QJsonObject s = state();
    EXPECT_EQ(s.value(QLatin1String("updates")).toInt(), 4094);
    EXPECT_EQ(s.value(QLatin1String("debug")).toString(), QStringLiteral("GPS Data Count=Zero"));
    EXPECT_EQ(s.value(QLatin1String("status")).toString(), QString());
    EXPECT_TRUE(s.value(QLatin1String("track")).toObject().value(QLatin1String("onMap")).toBool());
}
