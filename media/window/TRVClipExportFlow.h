#pragma once

#include "ClipWriter.h"
#include "DriveGrouping.h"
#include "TRVMedia.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

#include <QDialog>
#include <QFileDialog>
namespace Ui {
class TRVClipProgressSheet;
}

// Exports an evidence clip from the viewer: asks for a folder (never the card's own volume, nor the
// opened recordings' folder), shows a progress sheet with Cancel on the window while the clip is
// written in the background, then the result. One export at a time.
class TRVClipExportFlow : public QObject
{
    Q_OBJECT

public:
    explicit TRVClipExportFlow(QWidget *window, QObject *parent = nullptr);
    ~TRVClipExportFlow() override; // cancels a running export and waits for it

    // The opened folder and its recordings (any order).
    void setLibrary(const QString &folder, const QVector<TRVMediaPtr> &medias);
    // The mount point of the camera's card when the library lies on it; empty when not.
    void setCardRoot(const QString &mountPoint);
    void setLengthLookup(const TRVLengthLookup &length);

    // The marked stretch on the camera's clock (ms since 1970 read as UTC), both cameras.
    bool exportRange(qint64 fromMs, qint64 toMs);
    // The playing recording whole, with its twin.
    bool exportRecording(const TRVMediaPtr &media);
    // From secondsBeforeImpact() before to secondsAfterImpact() after the impact.
    bool exportAroundImpact(qint64 impactMs);

    // Program settings "clip/secondsBeforeImpact" (20) and "clip/secondsAfterImpact" (10).
    static int secondsBeforeImpact();
    static int secondsAfterImpact();

    bool isBusy() const { return m_busy; }
    QFileDialog *folderDialog() const { return m_folderDialog; }
    QDialog *progressSheet() const { return m_sheet; }
    QString lastMessage() const { return m_lastMessage; }

    // Why a folder cannot take the clip; empty when it can.
    QString refusalFor(const QString &folder) const;

public slots:
    void chooseFolder(const QString &folder); // what the folder dialog answers
    void cancel();

signals:
    void progressChanged(double fraction);
    // Once per flow that was started: whether the clip was written, and what the user was told.
    void finished(bool exported, const QString &message);

private:
    bool start(qint64 fromMs, qint64 toMs, std::optional<int> division);
    void showProgressSheet(const QString &folder);
    void workFinished();
    void end(bool exported, const QString &message);

    QWidget *m_window;
    QString m_folder;
    QString m_cardRoot;
    QVector<TRVMediaPtr> m_medias;
    TRVLengthLookup m_length;
    bool m_busy = false;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    std::optional<int> m_division;
    QPointer<QFileDialog> m_folderDialog;
    QPointer<QDialog> m_sheet;
    std::unique_ptr<Ui::TRVClipProgressSheet> m_sheetUi;
    std::shared_ptr<WorkProgress> m_progress;
    QFutureWatcher<ClipResult> m_watcher;
    QString m_lastMessage;
};
