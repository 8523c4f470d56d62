#pragma once

#include <QString>

class QFileDialog;
class QMessageBox;
class TRVDriveRecordViewController;
class TRVDriveRecordsWindow;

namespace driverecordtests {

// The alert on show, once one is.
QMessageBox *waitForAlert();
// Dismisses the alert through its button; its message (the title is its text()).
QString dismissAlert(QMessageBox *alert);
// The viewer's open or save panel, once shown.
QFileDialog *waitForPanel(TRVDriveRecordViewController *viewer);
// Types the path into the panel and clicks its Open or Save button.
void acceptPanel(QFileDialog *panel, const QString &path);
// Shows the window and waits until its first file is on screen and the loading sheet has gone.
bool showAndWaitForRecords(TRVDriveRecordsWindow &window, TRVDriveRecordViewController *viewer);
bool waitForSheetToClose(TRVDriveRecordsWindow &window);
// The table's text as a user reads it: the header titles and every cell, as CSV lines.
QString tableText(TRVDriveRecordViewController *viewer);
// Clicks the tab with the index in the window's tab bar.
void clickTab(TRVDriveRecordsWindow &window, int index);

} // namespace driverecordtests
