#pragma once

#include "TRVMedia.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

class QWidget;
class TRVClipExportFlow;
class TRVClipMarks;
class TRVComposeExportFlow;
class TRVDriveController;
class TRVMediaList;
class TRVPlaybackController;
class TRVRepairFlow;

// The viewer's evidence commands: the clip's marks at the picture on show, the clip and
// share-video exports of the marked stretch (else of the playing recording, or around the
// nearest impact), and the repair of a recording that was not closed. Knows the playback, not
// the window's views: what is to be drawn goes out through its signals.
class TRVEvidenceFlows : public QObject
{
    Q_OBJECT
public:
    // window: where the dialogs open; the library, the playback and its drive are not owned (the
    // playback parts may go first).
    TRVEvidenceFlows(QWidget *window, TRVMediaList *mediaList, TRVPlaybackController *playback,
        TRVDriveController *drive, QObject *parent = nullptr);
    ~TRVEvidenceFlows() override;

    TRVClipMarks *clipMarks() const { return m_marks; }
    TRVClipExportFlow *clipExportFlow() const { return m_clipFlow.get(); }
    TRVComposeExportFlow *composeExportFlow() const { return m_composeFlow.get(); }
    TRVRepairFlow *repairFlow() const { return m_repairFlow.get(); }

    // A load failed: true when the recording was not closed and its repair is offered.
    bool offerRepair(const QString &path);

public slots:
    void markClipStart();
    void markClipEnd();
    void clearClipMarks();
    void exportClip();
    void exportClipAroundImpact();
    void exportVideo();
    // The card's mount point (empty: none), which never takes a clip.
    void setCardRoot(const QString &mountPath);
    // Sends the marks of the loaded recording again (another recording was loaded).
    void updateClipMarks();
    // Adds the copy to the list unless it is there, then plays it.
    void playRepairedCopy(const QString &copyPath);

signals:
    // The marks as play positions of the loaded recording; -1 for one outside it.
    void clipMarksChanged(double start, double end);
    // The library's list gained a row (a repaired copy) and is to be shown again.
    void listExtended();
    // A repaired copy cannot be played.
    void copyUnplayable(const QString &copyPath);

private:
    TRVMediaPtr playingMedia() const;
    // The camera's clock of the picture on show; none without a loaded recording.
    std::optional<qint64> currentClockMs() const;
    // The playing recording's [start, end] on the camera's clock.
    std::optional<std::pair<qint64, qint64>> playingSpan() const;
    // The marked stretch, else the playing recording's; none (the user told) without either.
    std::optional<std::pair<qint64, qint64>> exportSpan();
    std::optional<qint64> nearestImpactMs() const;

    QWidget *m_window;
    TRVMediaList *m_mediaList;
    QPointer<TRVPlaybackController> m_playback;
    QPointer<TRVDriveController> m_drive;
    TRVClipMarks *m_marks; // child
    std::unique_ptr<TRVClipExportFlow> m_clipFlow;
    std::unique_ptr<TRVComposeExportFlow> m_composeFlow;
    std::unique_ptr<TRVRepairFlow> m_repairFlow;
};
