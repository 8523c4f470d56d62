#pragma once

#include "ComposeRange.h"
#include "VideoComposer.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QDialog;
class QProgressDialog;
class QWidget;

namespace Ui {
class TRVComposeExportFlow;
}

// "Export Video…": the small dialog (layout, the inset's corner, caption on or off, size, the file),
// then the share video made on a background thread while a progress sheet shows the time left and
// can cancel; the viewer stays usable meanwhile. The result is told in a sheet on the window.
class TRVComposeExportFlow : public QObject
{
    Q_OBJECT

public:
    explicit TRVComposeExportFlow(QWidget *window, QObject *parent = nullptr);
    ~TRVComposeExportFlow() override; // cancels running work and waits for it

    // Opens the dialog for [fromMs, toMs] of the camera's clock over the library's recordings. False
    // with the reason (also shown on the window) when no recording covers it or work is running.
    bool begin(const QVector<TRVMediaPtr> &library, qint64 fromMs, qint64 toMs, QString *whyNot = nullptr);

    QDialog *dialog() const;
    QProgressDialog *progressSheet() const { return m_progress; }
    bool isRunning() const { return m_running; }
    // The request the dialog's choices make.
    ComposeRequest request() const;
    QString outputPath() const;

public slots:
    void cancel();

signals:
    void started(const QString &output);
    void progressChanged(int percent, qint64 secondsLeft);
    // ok: the file is written; otherwise the reason (or "cancelled").
    void finished(bool ok, const QString &message, const QString &output);

private:
    void accept();
    void chooseOutput();
    void updateControls();
    void workDone();

    QPointer<QWidget> m_window;
    QDialog *m_dialog = nullptr;
    std::unique_ptr<Ui::TRVComposeExportFlow> m_ui;
    QProgressDialog *m_progress = nullptr;
    ComposeSelection m_selection;
    bool m_replaceChosen = false; // the file dialog asked before an existing file is replaced
    bool m_running = false;
    QString m_output;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    QFutureWatcher<ComposeResult> m_watcher;
};
