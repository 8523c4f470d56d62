// The window's loading sheet ticks every half second: asked to hide, it closes at the next tick;
// left alone, it gives up after 31 ticks (just over 15 seconds).
#include "RQProgressIndicator.h"
#include "TRVLoadingSheet.h"
#include "ui_TRVLoadingSheet.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(LoadingSheet, ClosesAtTheTickAfterItIsHidden)
{
    QWidget window;
    window.show();
    TRVLoadingSheet sheet(&window);
    QSignalSpy closed(&sheet, &TRVLoadingSheet::sheetClosed);
    sheet.showLoading(QStringLiteral("Saving..."));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.ui()->progressIndicator->isIndeterminate());
    EXPECT_EQ(sheet.ui()->progressTitleField->text(), QStringLiteral("Saving..."));
    QTest::keyClick(&sheet, Qt::Key_Escape); // the work goes on: the sheet stays
    EXPECT_TRUE(sheet.isVisible());

    sheet.hideLoading();
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_DOUBLE_EQ(sheet.progress(), 100.0 / 30.0); // one tick
}

TEST(LoadingSheet, GivesUpByItselfAfterThirtyOneTicks)
{
    QWidget window;
    window.show();
    TRVLoadingSheet sheet(&window);
    QSignalSpy closed(&sheet, &TRVLoadingSheet::sheetClosed);
    sheet.showLoading(QStringLiteral("Loading..."));
    ASSERT_TRUE(closed.wait(60000));
    double expected = 0.0;
    for (int tick = 0; tick < 31; ++tick)
        expected += 100.0 / 30.0;
    EXPECT_DOUBLE_EQ(sheet.progress(), expected);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.ui()->progressIndicator->doubleValue(), sheet.ui()->progressIndicator->nominalMinimum());
}

TEST(LoadingSheet, AskedForBeforeItsWindowIsShownAppearsWithTheWindow)
{
    QWidget window;
    TRVLoadingSheet sheet(&window);
    sheet.showLoading(QStringLiteral("Loading..."));
    EXPECT_FALSE(sheet.isVisible());
    window.show();
    EXPECT_TRUE(sheet.isVisible());

    // Done before the next tick: the window is the user's at once.
    QSignalSpy closed(&sheet, &TRVLoadingSheet::sheetClosed);
    sheet.closeNow();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_DOUBLE_EQ(sheet.progress(), 0.0);
}

TEST(LoadingSheet, ClosedBeforeItsWindowIsShownStaysClosed)
{
    QWidget window;
    TRVLoadingSheet sheet(&window);
    sheet.showLoading(QStringLiteral("Loading..."));
    sheet.closeNow();
    window.show();
    EXPECT_FALSE(sheet.isVisible());
}
