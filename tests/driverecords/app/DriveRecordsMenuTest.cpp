// The main window's menu opens the Drive records window on the folder it shows (here a card copy).
#include "CustomWindow.h"
#include "DriveRecordFixtures.h"
#include "MainWindowViews.h"
#include "TRVAppDelegate.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVSettingForFlashDataViewController.h"
#include "TRVTexts.h"
#include "TRVWindowLauncher.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// Goes from the app's menu to a filled table: a temporary card with five flash records is opened,
// the menu entry is found by its text and triggered, and the launcher's window is checked for its
// title, rows, size and file path. Loading the card and filling the table both end some time after
// the call that starts them, so each is waited for before anything that depends on it is checked.
TEST(DriveRecordsMenu, OpensTheRecordsOfTheOpenedFolder)
{
    QTemporaryDir card;
    fixtures::writeRecordFile(QDir(card.path()).filePath(QStringLiteral("DrvInfo/torva_000.drv")),
        std::vector<_FLASH_SAVE_VALUE_STRUCT>(5, fixtures::flashRecord()));
    TRVAppDelegate app;
    app.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    QSignalSpy reloaded(&app, &TRVAppDelegate::mediaListReloaded);
    app.openMediaDirectory(card.path());
    // wait() counts only a signal that arrives while it runs, so the reload has to end in the
    // event loop, after openMediaDirectory() has returned.
    ASSERT_TRUE(reloaded.wait(20000));

    QAction *entry = nullptr;
    for (QAction *action : MainWindowViews(app.window()).menuButton->menu()->actions()) {
        if (action->text() == trText("menu.drive_records"))
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Drive Records…"));
    QSignalSpy opened(mainWindowPart<TRVWindowLauncher>(&app), &TRVWindowLauncher::opened);
    entry->trigger();
    // Nothing is waited for here, so opened() must be emitted before trigger() returns.
    ASSERT_EQ(opened.count(), 1);
    auto *window = qobject_cast<TRVDriveRecordsWindow *>(
        mainWindowPart<TRVWindowLauncher>(&app)->window(TRVWindowLauncher::DriveRecordsWindow));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Drive Records"));
    TRVDriveRecordViewController *viewer = window->flashDataViewController();
    ASSERT_TRUE(testsupport::waitUntil([viewer] { return viewer->flashDataNum() == 5; }, 30000));
    // The desktop is wide enough for every column of the flash data, and the window opens on it.
    EXPECT_TRUE(testsupport::waitUntil(
        [viewer] { return viewer->tableView()->horizontalScrollBar()->maximum() == 0; }, 30000));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_EQ(
        viewer->flashDataFilePath(), QDir(card.path()).filePath(QStringLiteral("DrvInfo/torva_000.drv")));
}
