#pragma once

#include "TRVMapPage.h"
#include "TRVMedia.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSet>
#include <QVector>

#include <optional>
#include <vector>

class TRVBlackBoxData;
class TRVPlaybackController;

// What the viewer knows of one recording of the loaded recording's drive.
struct TRVDriveMember
{
    qint64 row = -1; // in the list
    TRVMediaPtr media;
    bool readable = false; // its telemetry track could be read
    double lengthSeconds = -1.0; // from the movie header; negative when unknown
    std::vector<TRVMapPage::TrackPoint> track;
    QVector<double> impacts; // play positions (0 to 1) of its impacts
};

// The loaded recording's drive: its other recordings' telemetry (read on the thread pool), their
// impacts, the jumps to the next and previous impact across the drive, and the track export.
class TRVDriveController : public QObject
{
    Q_OBJECT
public:
    TRVDriveController(TRVPlaybackController *playback, QObject *parent = nullptr);
    ~TRVDriveController() override;

    // A new list: the drives are found again for the next load.
    void setMedias(const QVector<TRVMediaPtr> &medias);

    const QVector<TRVDriveMember> &members() const { return m_members; }
    qint64 currentRow() const { return m_currentRow; }
    // Impacts of the loaded recording, as play positions.
    const QVector<double> &currentImpacts() const { return m_currentImpacts; }
    // Rows known to hold an impact.
    const QSet<qint64> &impactRows() const { return m_impactRows; }
    bool isReading() const { return m_read && m_read->isRunning(); }

    // The drive's other recordings for the map page.
    std::vector<TRVMapPage::DrivePart> otherParts() const;
    // "start - end, duration, distance" of the drive; empty before it is read.
    QString summaryText() const;
    double distanceKm() const;

    // Next (direction > 0) or previous impact from the play position, across the drive's
    // recordings. False when there is none that way.
    bool jumpToImpact(int direction);
    // Loads the recording of row (when it is not the loaded one) and seeks to fraction of it.
    void playAt(qint64 row, double fraction);

    // The loaded recording, or the whole drive's recordings, for an export: taken when the user
    // asks, so that playback moving on meanwhile does not change what is written.
    QVector<TRVMediaPtr> exportRecordings(bool wholeDrive) const;
    // Writes the recordings' track to path, GPX or KML by its extension, on the thread pool (an
    // existing file is replaced: the save panel has asked); trackExported tells the outcome.
    void exportTrack(const QString &path, const QVector<TRVMediaPtr> &recordings);

public slots:
    void recordingLoaded(qint64 row);
    void telemetryHandedOver(const TRVBlackBoxData *store);

signals:
    // The drive's members were read (or the loaded recording changed within it).
    void driveChanged();
    void currentImpactsChanged(const QVector<double> &positions);
    void impactRowsChanged(const QSet<qint64> &rows);
    void trackExported(const QString &path, bool ok, const QString &error);

private:
    void driveRead();
    void seekPending();

    TRVPlaybackController *m_playback;
    QVector<TRVMediaPtr> m_medias;
    quint64 m_listGeneration = 0;
    QVector<TRVDriveMember> m_members;
    QVector<double> m_currentImpacts;
    QSet<qint64> m_impactRows;
    qint64 m_currentRow = -1;
    struct PendingSeek
    {
        qint64 row;
        double fraction;
    };
    std::optional<PendingSeek> m_pendingSeek;
    struct ReadResult
    {
        quint64 generation = 0;
        qint64 row = -1;
        QVector<TRVDriveMember> members;
    };
    QFutureWatcher<ReadResult> *m_read = nullptr;
    QFutureWatcher<QString> *m_export = nullptr;
};
