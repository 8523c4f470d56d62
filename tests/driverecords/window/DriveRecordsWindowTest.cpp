// The Drive records window driven through its tabs, buttons and panels, offscreen, on real files.
#include "DriveRecordFixtures.h"
#include "DriveRecordLocator.h"
#include "DriveRecordsWindowHelpers.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVLoadingSheet.h"
#include "TRVSettingForFlashDataViewController.h"
#include "TRVSettingForObdDriveInfoViewController.h"
#include "TestSupport.h"
#include "ui_TRVDriveRecordsWindow.h"
#include "ui_TRVLoadingSheet.h"
#include "ui_TRVSettingForFlashDataViewController.h"
#include "ui_TRVSettingForObdDriveInfoViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace driverecordtests;

namespace {

// Googletest makes a new fixture for each test, so the record files of one test are never seen by
// another.
class DriveRecordsWindowTest : public ::testing::Test
{
protected:
    // Writes copies of one sample record that differ in seq, counted from 1: flashFile(3) holds 1,
    // 2 and 3. With 0 the list is empty, which gives a record file without records. The name is
    // fixed, so a test has one such file.
    QString flashFile(int records)
    {
        std::vector<_FLASH_SAVE_VALUE_STRUCT> list(std::size_t(records), fixtures::flashRecord());
        for (int i = 0; i < records; ++i)
            list[std::size_t(i)].seq = std::uint16_t(i + 1);
        return fixtures::writeRecordFile(dir.filePath(QStringLiteral("torva_000.drv")), list);
    }
    // The records are equal copies here, so tests tell these files apart by their number of
    // records and not by content.
    QString obdFile(int records)
    {
        return fixtures::writeRecordFile(dir.filePath(QStringLiteral("drive.obd")),
            std::vector<_OBD_SAVE_VALUE_STRUCT>(std::size_t(records), fixtures::obdRecord()));
    }
    // Exports through the export button and the save panel; the alert's text.
    QString exportTo(TRVDriveRecordViewController *viewer, const QString &path, bool *ok)
    {
        // Connected before the click, so that the signal is caught whenever the export ends. A
        // step that fails returns a text of its own instead of the alert's, and the caller's
        // comparison then prints which step it was. The flag behind ok is written once the signal
        // has come; before that it keeps the caller's value.
        QSignalSpy finished(viewer, &TRVDriveRecordViewController::csvExportFinished);
        viewer->exportButton()->click();
        QFileDialog *panel = waitForPanel(viewer);
        if (!panel)
            return QStringLiteral("no save panel");
        acceptPanel(panel, path);
        if (!finished.wait(20000))
            return QStringLiteral("export did not finish");
        *ok = finished.first().first().toBool();
        QMessageBox *alert = waitForAlert();
        // The icon must agree with the flag the signal carried: Information for true, Warning for
        // false.
        if (alert && alert->icon() != (*ok ? QMessageBox::Information : QMessageBox::Warning))
            return QStringLiteral("the icon does not tell success from failure");
        return alert ? dismissAlert(alert) : QStringLiteral("no alert");
    }

    // Removed with its contents when the fixture goes, which is after the test body and the
    // windows on its stack.
    QTemporaryDir dir;
};

// Every title and every cell in view is shown whole; the table needs no sideways scrolling
// unless the window already spans the screen.
void expectReadableOnScreen(TRVDriveRecordsWindow &window, TRVDriveRecordViewController *viewer)
{
    // The available area leaves out task bars and docks, and the frame geometry includes the title
    // bar, so a window whose border alone sticks out fails too.
    const QRect available = window.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "window " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    const QAbstractItemView *table = viewer->tableView();
    QHeaderView *header = viewer->tableView()->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        // Titles and cells are checked apart because either can be the wider one: a column has to
        // be at least as wide as both hints.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "title of " << column;
        EXPECT_GE(header->sectionSize(column), table->sizeHintForColumn(column)) << "cells of " << column;
    }
    // A scroll bar whose maximum is 0 has nowhere to go, which means that all columns fit into the
    // view.
    EXPECT_TRUE(viewer->tableView()->horizontalScrollBar()->maximum() == 0
        || window.frameGeometry().width() == available.width());
}

// A file that cannot be opened reads as an empty string, so comparing it with expected text fails
// instead of stopping the test.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(DriveRecordsWindowTest, ShowsTheCardFileUnderTheLoadingSheet)
{
    TRVDriveRecordsWindow window(flashFile(3), QString());
    TRVSettingForFlashDataViewController *viewer = window.flashDataViewController();
    // The spy and the sheet's checks come before the first wait: the sheet has to be up as soon as
    // show() returns, while the records are still to come.
    QSignalSpy loaded(viewer, &TRVDriveRecordViewController::recordsLoaded);
    window.show();
    EXPECT_TRUE(window.loadingSheet()->isVisible());
    EXPECT_EQ(window.loadingSheet()->ui()->progressTitleField->text(), QStringLiteral("Loading..."));
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_TRUE(waitForSheetToClose(window));

    QTableView *table = viewer->ui()->tableView;
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->columnCount(), 17);
    // Row 2 is the third record, whose seq flashFile set to 2 + 1 = 3.
    EXPECT_EQ(table->model()->index(2, 0).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), QStringLiteral("2024/05/18"));
    // The leading blank is part of the cell's text, so the value is compared with its padding.
    EXPECT_EQ(table->model()->index(0, 15).data().toString(), QStringLiteral(" 0.5"));
    EXPECT_EQ(table->model()->headerData(14, Qt::Horizontal).toString(), QStringLiteral("Battery"));
    EXPECT_GE(table->horizontalHeader()->sectionSize(2), 86);
    EXPECT_EQ(viewer->ui()->exportButton->text(), QStringLiteral("Export"));

    // The OBD tab has no file yet: it says so when first shown.
    clickTab(window, 1);
    QMessageBox *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Alarm"));
    EXPECT_EQ(dismissAlert(alert), QStringLiteral("No drive-record file was found on the card."));
}

TEST_F(DriveRecordsWindowTest, OpensOnTheScreenWithEveryColumnReadable)
{
    // Opened from a window near the screen's lower right corner, as from the settings window.
    QWidget opener;
    // right() and bottom() name the last pixel inside the area: when it is 800 pixels wide and
    // starts at 0, right() is 799 and the opener begins at 499. A window placed from there without
    // regard to the screen would reach past its edge.
    const QRect available = opener.screen()->availableGeometry();
    opener.setGeometry(available.right() - 300, available.bottom() - 200, 300, 200);
    opener.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
    fixtures::writeRecordFile(dir.filePath(QStringLiteral("drive.obd")),
        std::vector<_OBD_SAVE_VALUE_STRUCT>(2, fixtures::obdRecord()));
    // Made with new because the opener becomes its parent and deletes it; the opener lives on the
    // stack until the test ends.
    auto *window = new TRVDriveRecordsWindow(flashFile(3), dir.filePath(QStringLiteral("drive.obd")));
    // Qt::Window keeps it a window of its own although it has a parent. Setting a parent hides a
    // widget, so this comes before it is shown.
    window->setParent(&opener, Qt::Window);
    ASSERT_TRUE(showAndWaitForRecords(*window, window->flashDataViewController()));
    expectReadableOnScreen(*window, window->flashDataViewController());

    // The OBD viewer loads its file when its tab is first shown, so the spy must be in place
    // before the click.
    QSignalSpy obdLoaded(window->obdDriveInfoViewController(), &TRVDriveRecordViewController::recordsLoaded);
    clickTab(*window, 1);
    ASSERT_TRUE(obdLoaded.wait(20000));
    ASSERT_TRUE(waitForSheetToClose(*window));
    expectReadableOnScreen(*window, window->obdDriveInfoViewController());
}

TEST_F(DriveRecordsWindowTest, WithoutACardFileTheFlashViewerStaysEmptyAndQuiet)
{
    // Braces are needed: with round brackets C++ would read this line as the declaration of a
    // function taking two parameters.
    TRVDriveRecordsWindow window { QString(), QString() };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Its first display came with the window: no alert, no sheet, no rows.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(window.loadingSheet()->isVisible());
    EXPECT_EQ(window.flashDataViewController()->tableView()->model()->rowCount(), 0);
    EXPECT_FALSE(window.flashDataViewController()->flashDataAccess());
}

TEST_F(DriveRecordsWindowTest, OpensAnObdFileThroughItsOpenButton)
{
    const QString path = obdFile(2);
    TRVDriveRecordsWindow window { QString(), QString() };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    clickTab(window, 1);
    // Showing the OBD tab without a file raises its alert, which is closed before the panel is
    // opened.
    dismissAlert(waitForAlert());

    TRVSettingForObdDriveInfoViewController *viewer = window.obdDriveInfoViewController();
    QSignalSpy loaded(viewer, &TRVDriveRecordViewController::recordsLoaded);
    viewer->ui()->openButton->click();
    QFileDialog *panel = waitForPanel(viewer);
    ASSERT_NE(panel, nullptr);
    // The list is compared as a whole, so a second filter beside *.obd would fail as well.
    EXPECT_EQ(panel->nameFilters(), QStringList { QStringLiteral("*.obd") });
    acceptPanel(panel, path);
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_TRUE(waitForSheetToClose(window));
    EXPECT_EQ(viewer->flashDataNum(), 2);
    // Row and column count from 0, so this is the first cell of the second record.
    EXPECT_EQ(viewer->tableView()->model()->index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(viewer->tableView()->model()->index(1, 19).data().toString(), QStringLiteral("D"));
}

// Three outputs of the same records have to agree to the character: the table, the exported file
// and what the command line tool prints. A change to the format of one has to be made in the
// others too.
TEST_F(DriveRecordsWindowTest, ExportsWhatTheTableShowsAsTorvaToolPrintsIt)
{
    const QString source = obdFile(2);
    TRVDriveRecordsWindow window(QString(), source);
    // The tab is chosen before the window is shown, so the OBD viewer is the one displayed first
    // and its recordsLoaded is what the helper waits for.
    window.ui()->tabView->setCurrentIndex(1);
    TRVDriveRecordViewController *viewer = window.obdDriveInfoViewController();
    ASSERT_TRUE(showAndWaitForRecords(window, viewer));

    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    // Starts as false, so an export that never reports its end cannot pass for a success.
    bool ok = false;
    EXPECT_EQ(exportTo(viewer, csv, &ok), QStringLiteral("Saved."));
    EXPECT_TRUE(ok);
    const QString written = readAll(csv);
    EXPECT_EQ(written, tableText(viewer));
    // One header line and two records make three line ends, so the last line is ended as well.
    EXPECT_EQ(written.count(QLatin1Char('\n')), 3);

    QString printed;
    ASSERT_EQ(
        testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("records"), source }, &printed), 0);
    EXPECT_EQ(printed, written);
}

TEST_F(DriveRecordsWindowTest, AFolderThatCannotBeWrittenIsReportedNotSaved)
{
    TRVDriveRecordsWindow window(flashFile(1), QString());
    ASSERT_TRUE(showAndWaitForRecords(window, window.flashDataViewController()));

    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    // Read and execute let the owner enter and list the folder, while creating a file in it needs
    // the write permission taken away here.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Permissions do not stop root: then a folder of a filesystem that takes no new files.
    QString folder;
    // The locked folder is tried first; the system folders serve when the user running the test
    // can write there all the same.
    for (const QString &candidate : { locked, QStringLiteral("/sys"), QStringLiteral("/proc") }) {
        QFile probe(QDir(candidate).filePath(QStringLiteral("torva-probe")));
        // Opening for writing creates the file, so a failure shows that the folder refuses new
        // files. A success leaves an empty probe behind, which is removed before the next
        // candidate is tried.
        if (!probe.open(QIODevice::WriteOnly)) {
            folder = candidate;
            break;
        }
        probe.remove();
    }
    if (folder.isEmpty())
        GTEST_SKIP() << "no folder here refuses new files";
    const QString csv = QDir(folder).filePath(QStringLiteral("torva_000.csv"));
    // Starts as true, the opposite of what is expected, so the check below passes just when the
    // viewer itself reported the failure.
    bool ok = true;
    const QString message = exportTo(window.flashDataViewController(), csv, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith(QStringLiteral("The file could not be opened for writing.")))
        << qPrintable(message);
    // The message has to name the path it was given, not just the reason.
    EXPECT_TRUE(message.contains(csv)) << qPrintable(message);
    EXPECT_FALSE(QFile::exists(csv));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// recordsLoaded comes for an empty record file too, otherwise the helper would time out here. The
// export button then opens no panel, which is checked right after the click.
TEST_F(DriveRecordsWindowTest, AFileWithoutRecordsHasNothingToExport)
{
    TRVDriveRecordsWindow window(flashFile(0), QString());
    TRVDriveRecordViewController *viewer = window.flashDataViewController();
    ASSERT_TRUE(showAndWaitForRecords(window, viewer));
    EXPECT_EQ(viewer->tableView()->model()->rowCount(), 0);
    viewer->exportButton()->click();
    EXPECT_EQ(viewer->filePanel(), nullptr);
}

TEST_F(DriveRecordsWindowTest, AFileShorterThanItsHeaderIsNoRecordFile)
{
    // Five bytes are fewer than the header takes, so the file is refused by its length. The
    // loading still ends with recordsLoaded and the sheet closes, and the alert is looked for
    // after that.
    const QString path
        = testsupport::touchFile(dir.path(), QStringLiteral("torva_000.drv"), QByteArray(5, '\1'));
    TRVDriveRecordsWindow window(path, QString());
    ASSERT_TRUE(showAndWaitForRecords(window, window.flashDataViewController()));
    QMessageBox *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(dismissAlert(alert), QStringLiteral("This file is not a drive-record file."));
    EXPECT_EQ(window.flashDataViewController()->tableView()->model()->rowCount(), 0);
}

TEST_F(DriveRecordsWindowTest, FindsTheCardFilesBeforeShowingThem)
{
    const QString card = dir.filePath(QStringLiteral("card"));
    // The two files hold different numbers of records, 4 and 3, so a viewer that was given the
    // other one's file would be noticed.
    fixtures::writeRecordFile(QDir(card).filePath(QStringLiteral("DrvInfo/torva_000.drv")),
        std::vector<_FLASH_SAVE_VALUE_STRUCT>(4, fixtures::flashRecord()));
    fixtures::writeRecordFile(QDir(card).filePath(QStringLiteral("DrvInfo/torva_20240517.obd")),
        std::vector<_OBD_SAVE_VALUE_STRUCT>(3, fixtures::obdRecord()));
    TRVDriveRecordsWindow window { QString(), QString() };
    // Handed over before the window is shown, since the search has to come ahead of the first
    // loading. The folder is captured by value, so the function does not depend on this variable
    // whenever it runs.
    window.findFilesFirst([card] { return driveRecordFilesIn(card); });
    ASSERT_TRUE(showAndWaitForRecords(window, window.flashDataViewController()));
    EXPECT_EQ(window.flashDataViewController()->flashDataNum(), 4);

    // The found OBD file is not loaded until its tab is shown, so this spy can still be connected
    // after the flash records have arrived.
    QSignalSpy obdLoaded(window.obdDriveInfoViewController(), &TRVDriveRecordViewController::recordsLoaded);
    clickTab(window, 1);
    ASSERT_TRUE(obdLoaded.wait(20000));
    EXPECT_EQ(window.obdDriveInfoViewController()->flashDataNum(), 3);
}
