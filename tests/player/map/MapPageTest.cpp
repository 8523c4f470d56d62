// Both map pages load from the resources in a real web view, offline, and answer the script calls.
#include "TRVMapPage.h"
#include "TRVTexts.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

namespace {

std::optional<QVariant> evaluate(QWebEngineView &view, const QString &script)
{
    std::optional<QVariant> result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!testsupport::waitUntil([&] { return done; }, 20000))
        return std::nullopt;
    return result;
}

QJsonObject pageState(QWebEngineView &view)
{
    const std::optional<QVariant> state = evaluate(view, QStringLiteral("trvState()"));
    if (!state)
        return {};
    return QJsonDocument::fromJson(state->toString().toUtf8()).object();
}

class MapPage : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(MapPage, DefinesTheScriptInterfaceAndKeepsThePosition)
{
    QWebEngineView view;
    view.resize(334, 300);
    view.show();
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(QUrl(QStringLiteral("qrc") + mapPagePath(QLatin1String(GetParam()))));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000)) << "page did not finish loading";
    ASSERT_TRUE(loaded.first().first().toBool()) << "page failed to load";

    for (const char *function : { "setLatLag", "TRVDebug", "trvState" }) {
        const std::optional<QVariant> type
            = evaluate(view, QStringLiteral("typeof ") + QLatin1String(function));
        ASSERT_TRUE(type.has_value()) << function;
        EXPECT_EQ(type->toString(), QStringLiteral("function")) << function;
    }
    // The pinned Leaflet copy comes from the resources, so the page needs no network.
    EXPECT_EQ(pageState(view).value(QLatin1String("leaflet")).toString(), QStringLiteral("1.9.4"));

    // Longitude first, latitude second, both as texts, exactly as the application calls it.
    evaluate(view, QStringLiteral("setLatLag('127.016667','37.585000')"));
    QJsonObject state = pageState(view);
    EXPECT_DOUBLE_EQ(state.value(QLatin1String("lng")).toDouble(), 127.016667);
    EXPECT_DOUBLE_EQ(state.value(QLatin1String("lat")).toDouble(), 37.585);
    EXPECT_EQ(state.value(QLatin1String("updates")).toInt(), 1);

    evaluate(view, QStringLiteral("setLatLag('-58.381592','-34.603722')"));
    state = pageState(view);
    EXPECT_DOUBLE_EQ(state.value(QLatin1String("lng")).toDouble(), -58.381592);
    EXPECT_DOUBLE_EQ(state.value(QLatin1String("lat")).toDouble(), -34.603722);

    // Texts that are no position leave the last one in place.
    evaluate(view, QStringLiteral("setLatLag('abc','')"));
    evaluate(view, QStringLiteral("setLatLag('37.585000','127.016667')"));
    state = pageState(view);
    EXPECT_DOUBLE_EQ(state.value(QLatin1String("lng")).toDouble(), -58.381592);
    EXPECT_EQ(state.value(QLatin1String("updates")).toInt(), 2);

    // The diagnostic line is kept but never shown; the status line shows only the texts meant for it.
    const auto status = [&] {
        return evaluate(view, QStringLiteral("document.getElementById('status').textContent"))
            .value_or(QVariant())
            .toString();
    };
    evaluate(view, QStringLiteral("TRVDebug('GPS Data Count=Zero')"));
    EXPECT_EQ(
        pageState(view).value(QLatin1String("debug")).toString(), QStringLiteral("GPS Data Count=Zero"));
    EXPECT_FALSE(status().contains(QLatin1String("Count")));
    evaluate(view, QStringLiteral("trvSetStatus('No position in this recording')"));
    EXPECT_EQ(status(), QStringLiteral("No position in this recording"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MapPage, ::testing::Values("map2_eng", "map2"));
