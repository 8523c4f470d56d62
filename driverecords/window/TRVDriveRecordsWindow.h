#pragma once

#include "DriveRecordLocator.h"
#include "TRVLoadingSheetHost.h"

#include <QFutureWatcher>

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TRVDriveRecordsWindow;
}
class TRVDriveRecordViewController;
class TRVLoadingSheet;
class TRVSettingForFlashDataViewController;
class TRVSettingForObdDriveInfoViewController;

// The "Drive records" window: the flash-data viewer and the OBD viewer as two tabs, over one
// loading sheet of the window's own.
class TRVDriveRecordsWindow : public QWidget, public TRVLoadingSheetHost
{
    Q_OBJECT
public:
    // flashDataPath: the card's flash-data file (empty when there is none); obdPath: an OBD file
    // to show at once (empty: the user opens one).
    TRVDriveRecordsWindow(const QString &flashDataPath, const QString &obdPath, QWidget *parent = nullptr);
    ~TRVDriveRecordsWindow() override;

    // Finds the files with finder on a background thread under the loading sheet; the viewers show
    // them once found.
    void findFilesFirst(std::function<DriveRecordPaths()> finder);
    bool isFindingFiles() const { return m_findingFiles; }

    void showLoading(const QString &text) override;
    void hideLoading() override;

    TRVSettingForFlashDataViewController *flashDataViewController() const;
    TRVSettingForObdDriveInfoViewController *obdDriveInfoViewController() const;
    TRVLoadingSheet *loadingSheet() const { return m_loadingSheet; }
    Ui::TRVDriveRecordsWindow *ui() const { return m_ui.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TRVDriveRecordViewController *viewerAt(int index) const;
    // Widens the window until the current table shows every column, up to the screen's width, and
    // keeps the whole window on that screen; the first time it is also centred over the window
    // the user is working in.
    void fitToScreen(bool place);
    void currentTabChanged(int index);
    void didFindFiles();

    std::unique_ptr<Ui::TRVDriveRecordsWindow> m_ui;
    // The viewers edit no settings; they are given a record so that they start showing.
    TRVLoadingSheet *m_loadingSheet = nullptr; // child
    int m_currentTab = -1;
    bool m_placed = false;
    QFutureWatcher<DriveRecordPaths> m_finding;
    bool m_findingFiles = false; // until the paths are handed to the viewers
};

// A new "Drive records" window, not shown yet.
QWidget *makeDriveRecordsWindow(const QString &flashDataPath, const QString &obdPath = QString());
