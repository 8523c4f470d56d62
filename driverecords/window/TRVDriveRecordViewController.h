#pragma once

#include "DriveRecordTable.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QFileDialog;
class QPushButton;
class QTableView;
class TRVDriveRecordTableModel;
class TRVLoadingSheetHost;
class TRVMapWindowController;

// What the OBD and flash-data viewers share: a table of one record file read in the background
// under the host's loading sheet, the open and export commands, and the map window of a record.
// Each viewer says which kind of file it shows.
class TRVDriveRecordViewController : public QWidget
{
    Q_OBJECT
public:
    ~TRVDriveRecordViewController() override;

    // The viewer has come to the front: the first time, it reads its file (or says there is none).
    void showRecords();
    // The window whose loading sheet covers the reads and writes.
    void setMainController(TRVLoadingSheetHost *controller);
    // The viewer goes to the back: its map window closes.
    void onHide();

    void setM_FlashDataFilePath(const QString &path);
    QString flashDataFilePath() const { return m_FlashDataFilePath; }
    qint64 flashDataNum() const;
    bool flashDataAccess() const { return m_bFlashDataAccess; }
    bool isBusy() const { return m_busy; }
    // Language of the map page ("ko" or "en").
    void setMapLanguage(const QString &language) { m_mapLanguage = language; }

    // Widens each column to its title and the rows in view, never below the column's own width.
    void fitColumnsToContents();
    // The table's width that shows every column whole.
    int contentWidth() const;

    TRVDriveRecordTableModel *model() const { return m_model; }
    QTableView *tableView() const { return m_tableView; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    TRVMapWindowController *mapWindowController() const { return m_mapWindowController.get(); }
    // The open or save panel on show, if any.
    QFileDialog *filePanel() const;

public slots:
    void openFileDialog();
    void onSaveCSVFile();
    void doubleClickTableRow(int row);

signals:
    // The table shows the file's records (or, when it could not be read, what it held before).
    void recordsLoaded();
    // An export ended; message is empty on success.
    void csvExportFinished(bool ok, const QString &message);

protected:
    struct Kind
    {
        const DriveRecordColumn *columns;
        int columnCount;
        const char *extension; // of the open panel
        const char *exportName; // proposed CSV name, without ".csv"
        bool alertWithoutFile; // the first display tells when there is no file
        std::function<DriveRecordReadOutcome(const QString &path)> read;
    };
    struct Views
    {
        QTableView *tableView;
        QPushButton *openButton;
        QPushButton *exportButton;
    };

    TRVDriveRecordViewController(Kind kind, QWidget *parent);
    // Builds the table and wires the controls; called by the viewer once its form is set up.
    void awakeFromNib(const Views &views);

private:
    void loadFlashDataFile();
    void didReadFlashDataFile();
    void openSavePanel();
    void doWriteCSVFile(const QString &path);
    void didWriteCSVFile(const QString &path);
    void showLoading(const QString &text);
    void hideLoading();

    Kind m_kind;
    bool m_firstLoad = true;
    bool m_bFlashDataAccess = false;
    bool m_busy = false;
    TRVLoadingSheetHost *m_mainController = nullptr; // not owned: the window that holds this view
    QString m_FlashDataFilePath;
    QString m_exportFolder;
    QString m_mapLanguage;
    QTableView *m_tableView = nullptr;
    QPushButton *m_openButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    TRVDriveRecordTableModel *m_model = nullptr; // child
    std::unique_ptr<TRVMapWindowController> m_mapWindowController;
    QPointer<QFileDialog> m_filePanel;
    QFutureWatcher<DriveRecordReadOutcome> m_readWatcher;
    QFutureWatcher<QString> m_writeWatcher;
};
