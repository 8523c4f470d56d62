#pragma once

#include "TRVMediaPlayer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TRVMediaList;
class TRVPlaybackController;

// The other camera's recording of the same moment, played muted in a second player that follows
// the main one: load, play and pause, seeks and jumps, frame steps, speed and the end. The inset
// only ever follows: whatever happens to it (slow, broken, shorter) it hides or freezes, and the
// main player is never waited for or told about it.
class TRVInsetPlayback : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
public:
    // How often the inset is compared with the main player.
    static constexpr int kSyncIntervalMs = 20;
    // Drift beyond this, seen in kDriftComparisons comparisons in a row, re-seeks the inset
    // (a frame and a half of a 30 fps recording).
    static constexpr qint64 kMaxDriftMs = 50;
    static constexpr int kDriftComparisons = 5;
    // The most a seek while running aims ahead of the main player.
    static constexpr qint64 kMaxSeekLeadMs = 300;
    // One picture of the camera's 30 frames a second.
    static constexpr qint64 kFrameMs = 33;
    // After a re-seek the inset is given this long to settle before it is compared again.
    static constexpr int kSeekSettleMs = 400;
    // How long a time is carried on with the clock past libVLC's last report.
    static constexpr qint64 kMaxExtrapolationMs = 500;
    // Times of pictures are whole milliseconds of a frame grid of 33.3 ms.
    static constexpr qint64 kFrameSlackMs = 3;

    // The controller and the inset player must outlive this; the inset player is not owned.
    TRVInsetPlayback(TRVPlaybackController *controller, TRVMediaPlayer *inset, QObject *parent = nullptr);

    TRVMediaPlayer *player() const { return m_inset; }
    // The twin being followed, empty when the main recording has none.
    QString twinPath() const { return m_twinPath; }
    // The list index of that twin, -1 when none.
    qint64 twinIndex() const { return m_twinIndex; }
    // The user's choice (V), remembered across starts.
    bool isEnabled() const { return m_enabled; }
    // Enabled, a twin is loaded, it has shown a picture and has not failed.
    bool isShown() const { return m_shown; }
    // Inset time minus main time, at the last comparison.
    qint64 lastDriftMs() const { return m_lastDrift; }
    // Both at rest on a picture and looked at since, with no seek of the inset still landing.
    bool isSettled() const { return m_pictureShown && m_resting && m_clock.elapsed() >= m_settleUntil; }

public slots:
    void setEnabled(bool enabled);
    void toggleEnabled();

signals:
    void shownChanged(bool shown);
    void enabledChanged(bool enabled);
    // The main recording's twin was found or is gone (twinIndex()).
    void twinChanged(qint64 index);

private:
    void mainLoadBegan(const QString &path);
    void unloadTwin();
    void sync();
    struct TimeClock
    {
        qint64 reported = -1;
        qint64 seenAt = 0;
    };
    qint64 estimatedTime(TRVMediaPlayer *player, TimeClock &clock, bool running);
    void followTransport(TRVMediaPlayer::State mainState);
    void followTime(TRVMediaPlayer::State mainState);
    bool following() const;
    void seekInset(qint64 ms);
    void afterInsetSeek();
    void fail();
    void updateShown();

    TRVPlaybackController *m_controller;
    TRVMediaPlayer *m_main;
    TRVMediaPlayer *m_inset;
    QTimer m_sync;
    QString m_mainPath;
    QString m_twinPath;
    qint64 m_twinIndex = -1;
    bool m_enabled = true;
    bool m_shown = false;
    bool m_pictureShown = false;
    bool m_failed = false;
    qint64 m_lastDrift = 0;
    int m_driftCount = 0;
    qint64 m_seekLead = 0; // how late the last seek while running landed, learnt for the next
    bool m_landingPending = false;
    bool m_playAsked = false;
    QElapsedTimer m_clock;
    qint64 m_settleUntil = 0; // on m_clock
    bool m_resting = false; // both at rest on pictures at most one apart
    TimeClock m_mainClock, m_insetClock;
};
