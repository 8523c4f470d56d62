#pragma once

#include "TRVLoadingSheetHost.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TRVDriveRecordsWindow;
}
struct _FILEDATA;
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
    void currentTabChanged(int index);

    std::unique_ptr<Ui::TRVDriveRecordsWindow> m_ui;
    // The viewers edit no settings; they are given a record so that they start showing.
    std::unique_ptr<_FILEDATA> m_fileData;
    TRVLoadingSheet *m_loadingSheet = nullptr; // child
    int m_currentTab = -1;
};

// A new "Drive records" window, not shown yet.
QWidget *makeDriveRecordsWindow(const QString &flashDataPath, const QString &obdPath = QString());
