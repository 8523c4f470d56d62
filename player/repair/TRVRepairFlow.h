#pragma once

#include "RecordingRepair.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

#include <atomic>
#include <memory>

// Offers to repair a recording that was not closed when it is loaded: asks "This recording was not
// closed properly. Repair a copy?", lets the user pick the folder for the copy (the "Repaired"
// folder in the user's videos folder is suggested), repairs in the background with a progress
// dialog and Cancel, and tells the result. The card and the damaged file are never written.
class TRVRepairFlow : public QObject
{
    Q_OBJECT
public:
    explicit TRVRepairFlow(QWidget *window, QObject *parent = nullptr);
    // Cancels a running repair and waits for it (nothing is left behind).
    ~TRVRepairFlow() override;

    // "Repaired" in the user's videos folder.
    static QString defaultFolder();
    // The folder the folder dialog starts in; created when it is offered.
    void setSuggestedFolder(const QString &folder) { m_suggestedFolder = folder; }
    QString suggestedFolder() const { return m_suggestedFolder; }
    // The copy's path in folder: the recording's name with "_repaired" before the extension, with
    // " (2)", " (3)"... after it when that name is taken.
    static QString outputPathIn(const QString &folder, const QString &damagedPath);

    // Starts the questions for a damaged recording; ignored while one is under way.
    void offerRepair(const QString &damagedPath);
    bool isBusy() const { return !m_damagedPath.isEmpty(); }

    // The dialog open at the moment, if any (window-modal, on the window).
    QMessageBox *messageBox() const { return m_box; }
    QFileDialog *folderDialog() const { return m_folderDialog; }
    QProgressDialog *progressDialog() const { return m_progress; }

signals:
    void repaired(const QString &damagedPath, const QString &copyPath);
    void failed(const QString &damagedPath, const QString &reason);
    void cancelled(const QString &damagedPath);
    // The flow for a recording is over, whichever way.
    void finished(const QString &damagedPath);

private:
    void askForFolder();
    void startRepair(const QString &folder);
    void repairEnded();
    void showResult(bool success, const QString &text);
    void end();

    QPointer<QWidget> m_window;
    QString m_suggestedFolder;
    QString m_damagedPath;
    QString m_outputPath;
    QPointer<QMessageBox> m_box;
    QPointer<QFileDialog> m_folderDialog;
    QPointer<QProgressDialog> m_progress;
    QFutureWatcher<RepairOutcome> m_watcher;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<std::atomic<int>> m_permille;
};
