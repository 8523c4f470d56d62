// A double click on a record opens the map window beside the viewer's window; the real map page
// marks the record's position once it has loaded.
#include "DriveRecordFixtures.h"
#include "DriveRecordsWindowHelpers.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVMapPage.h"
#include "TRVMapWindowController.h"
#include "TRVSettingForFlashDataViewController.h"
#include "TestSupport.h"
#include "ui_TRVMapWindowController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

using namespace driverecordtests;

namespace {

std::optional<QJsonObject> pageState(TRVMapWindowController *map)
{
    std::optional<QJsonObject> state;
    map->ui()->mapWebView->page()->runJavaScript(
        QStringLiteral("trvState()"), [&state](const QVariant &value) {
            state = QJsonDocument::fromJson(value.toString().toUtf8()).object();
        });
    testsupport::waitUntil([&state] { return state.has_value(); }, 20000);
    return state;
}

void doubleClickRow(QTableView *table, int row)
{
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    // As the window system delivers it: a click, then the double click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

TEST(RecordMapWindow, StandsBesideTheViewerAndMarksTheRecord)
{
    QTemporaryDir dir;
    std::vector<_FLASH_SAVE_VALUE_STRUCT> records(2, fixtures::flashRecord());
    records[0].latInt = 3735, records[0].latFrac = 1234, records[0].lonInt = 12701, records[0].lonFrac = 50;
    records[1].latInt = 0, records[1].latFrac = 0; // no fix: no position to send
    TRVDriveRecordsWindow window(
        fixtures::writeRecordFile(dir.filePath(QStringLiteral("torva_000.drv")), records), QString());
    window.move(100, 200);
    window.resize(600, 300);
    TRVSettingForFlashDataViewController *viewer = window.flashDataViewController();
    ASSERT_TRUE(showAndWaitForRecords(window, viewer));
    const QRect frame = window.frameGeometry();

    doubleClickRow(viewer->tableView(), 0);
    TRVMapWindowController *map = viewer->mapWindowController();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->frameGeometry().topLeft(), QPoint(frame.x() + frame.width(), frame.y()));
    EXPECT_EQ(map->frameGeometry().top(), 200);

    // Sent right after the window was made: it waits for the page and then arrives.
    QSignalSpy loaded(map->mapPage(), &TRVMapPage::pageLoaded);
    ASSERT_TRUE(map->mapPage()->isReady() || loaded.wait(60000));
    std::optional<QJsonObject> state = pageState(map);
    ASSERT_TRUE(state.has_value());
    EXPECT_NEAR(state->value(QLatin1String("lat")).toDouble(), 37.585390, 1e-6);
    EXPECT_NEAR(state->value(QLatin1String("lng")).toDouble(), 127.016750, 1e-6);
    EXPECT_EQ(state->value(QLatin1String("updates")).toInt(), 1);

    // Another record shows the same window; one without a position moves nothing.
    doubleClickRow(viewer->tableView(), 1);
    EXPECT_EQ(viewer->mapWindowController(), map);
    state = pageState(map);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->value(QLatin1String("updates")).toInt(), 1);

    // Leaving the tab forgets the window; the next double click makes a new one.
    window.hide();
    EXPECT_EQ(viewer->mapWindowController(), nullptr);
}

TEST(RecordMapWindow, PlacesItselfAgainstAFrame)
{
    TRVMapWindowController map(QStringLiteral("en"));
    map.resize(480, 400);
    struct Case
    {
        QRect frame;
        QPoint topLeft;
    } const cases[] = {
        { QRect(100, 200, 800, 600), QPoint(900, 200) },
        { QRect(0, 0, 300, 300), QPoint(300, 0) },
        { QRect(), QPoint(0, 0) },
    };
    for (const Case &c : cases) {
        map.moveWindowRightBy(c.frame);
        EXPECT_EQ(map.frameGeometry().topLeft(), c.topLeft);
        EXPECT_EQ(map.size(), QSize(480, 400));
    }
    EXPECT_EQ(TRVMapPage::markerPositionScript(127.016667, 37.585),
        QStringLiteral("setLatLag('127.016667','37.585000')"));
}
