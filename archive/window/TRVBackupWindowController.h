#pragma once

#include "TRVCardBackup.h"

#include <QFuture>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class TRVBackupWindowController;
}

// "Back Up Card…": asks for the library folder once (a program setting), then copies the card in
// the background with its progress and a Cancel button, and ends with an alert that tells what
// was copied, or what was not and why.
class TRVBackupWindowController : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ isRunning NOTIFY busyChanged)
public:
    // Returns the folder chosen, or an empty text when the user cancelled.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &suggested)>;

    explicit TRVBackupWindowController(QWidget *parent = nullptr);
    ~TRVBackupWindowController() override;

    void setFolderChooser(const FolderChooser &chooser) { m_chooser = chooser; }

    // Asks for the library folder when none is set and starts; false when no folder was chosen or
    // a backup is running already.
    bool backUpCard(const QString &cardRoot, bool rehash = false);
    void cancel();
    bool isRunning() const { return m_running; }
    BackupOutcome lastOutcome() const { return m_outcome; }
    QString libraryFolder() const { return m_library; }

signals:
    void busyChanged(bool busy);
    void progressChanged(int filesDone, int filesTotal);
    // The run has ended and its alert is open.
    void backupFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showProgress(const BackupProgress &progress);
    void finish(const BackupOutcome &outcome);

    std::unique_ptr<Ui::TRVBackupWindowController> m_ui;
    FolderChooser m_chooser;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QFuture<void> m_run;
    bool m_running = false;
    QString m_library;
    BackupOutcome m_outcome;
};
