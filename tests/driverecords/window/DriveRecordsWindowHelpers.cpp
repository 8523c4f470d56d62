/*
 * Drives the drive-record window as a user would: it finds the dialogs the window raises, presses
 * their buttons and waits for the effect. Waiting and acting are separate steps: a test first
 * calls the wait helper for an alert or a panel, then hands the dialog it got to dismissAlert or
 * acceptPanel.
 */
#include "DriveRecordsWindowHelpers.h"

#include "TRVDriveRecordTableModel.h"
#include "TRVDriveRecordViewController.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVLoadingSheet.h"
#include "TestSupport.h"
#include "ui_TRVDriveRecordsWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace driverecordtests {

namespace {

QMessageBox *visibleAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

QMessageBox *waitForAlert()
{
    // The result of the wait is dropped because the search runs again below; after a timeout that
    // gives null, so callers check the pointer.
    testsupport::waitUntil([] { return visibleAlert() != nullptr; }, 20000);
    return visibleAlert();
}

QString dismissAlert(QMessageBox *alert)
{
    // The box has to outlive its own closing, since the wait below still asks it whether it is
    // visible.
    const QString text = alert->informativeText();
    alert->buttons().first()->click();
    testsupport::waitUntil([alert] { return !alert->isVisible(); });
    return text;
}

QFileDialog *waitForPanel(TRVDriveRecordViewController *viewer)
{
    testsupport::waitUntil([viewer] { return viewer->filePanel() && viewer->filePanel()->isVisible(); });
    return viewer->filePanel();
}

void acceptPanel(QFileDialog *panel, const QString &path)
{
    panel->selectFile(path);
    auto *buttons = panel->findChild<QDialogButtonBox *>();
    for (QAbstractButton *button : buttons->buttons()) {
        // Choosing by role finds the button whether its label says Open or Save.
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            button->click();
            return;
        }
    }
}

bool waitForSheetToClose(TRVDriveRecordsWindow &window)
{
    return testsupport::waitUntil([&window] { return !window.loadingSheet()->isVisible(); }, 20000);
}

bool showAndWaitForRecords(TRVDriveRecordsWindow &window, TRVDriveRecordViewController *viewer)
{
    // The spy is connected before show(), because the records may be loaded while the window is
    // still being exposed.
    QSignalSpy loaded(viewer, &TRVDriveRecordViewController::recordsLoaded);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // wait() returns true just for a signal that comes after the call, so one that has already
    // arrived must be looked for first.
    if (loaded.isEmpty() && !loaded.wait(20000))
        return false;
    return waitForSheetToClose(window);
}

QString tableText(TRVDriveRecordViewController *viewer)
{
    const QAbstractItemModel *model = viewer->tableView()->model();
    QString text;
    // Row -1 stands for the header line, so a table of two records gives three lines.
    for (int row = -1; row < model->rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < model->columnCount(); ++column)
            fields << (row < 0 ? model->headerData(column, Qt::Horizontal).toString()
                               : model->index(row, column).data().toString());
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

void clickTab(TRVDriveRecordsWindow &window, int index)
{
    QTabBar *bar = window.ui()->tabView->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace driverecordtests
