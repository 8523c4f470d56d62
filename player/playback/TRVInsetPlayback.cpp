#include "TRVInsetPlayback.h"

#include "PlaybackSettingsKeys.h"
#include "TRVLog.h"
#include "TRVMediaList.h"
#include "TRVPlaybackController.h"
#include "TwinRecordings.h"

#include <QSettings>

#include <cmath>
#include <cstdlib>

namespace {

constexpr qint64 kEndMarginMs = 100;

} // namespace

TRVInsetPlayback::TRVInsetPlayback(TRVPlaybackController *controller, TRVMediaPlayer *inset, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_main(controller->player())
    , m_inset(inset)
{
    m_enabled = QSettings().value(QLatin1String(PlaybackSettingsKeys::ShowInset), true).toBool();
    m_clock.start();
    m_inset->setMuted(true);
    m_inset->setVolume(0);
    m_sync.setInterval(kSyncIntervalMs);
    connect(&m_sync, &QTimer::timeout, this, &TRVInsetPlayback::sync);
    connect(m_controller, &TRVPlaybackController::loadBegan, this, &TRVInsetPlayback::mainLoadBegan);
    connect(m_controller, &TRVPlaybackController::loadFailed, this, &TRVInsetPlayback::unloadTwin);
    connect(m_controller, &TRVPlaybackController::frameStepped, this, [this] {
        // libVLC steps no picture right after a seek at rest; a seek one frame on always shows.
        if (m_inset->hasMedia() && !m_failed && m_restTarget >= 0) {
            m_restTarget += kFrameMs;
            seekInset(m_restTarget);
        }
    });
    connect(m_inset, &TRVMediaPlayer::firstFrameShown, this, [this] {
        m_pictureShown = true;
        updateShown();
    });
    connect(m_inset, &TRVMediaPlayer::encounteredError, this, &TRVInsetPlayback::fail);
    connect(m_inset, &TRVMediaPlayer::stateChanged, this, [this](TRVMediaPlayer::State state) {
        if (state == TRVMediaPlayer::State::Error)
            fail();
    });
}

void TRVInsetPlayback::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    QSettings().setValue(QLatin1String(PlaybackSettingsKeys::ShowInset), enabled);
    emit enabledChanged(enabled);
    updateShown();
}

void TRVInsetPlayback::toggleEnabled()
{
    setEnabled(!m_enabled);
}

void TRVInsetPlayback::mainLoadBegan(const QString &path)
{
    unloadTwin();
    m_mainPath = path;
    const TRVMediaList *list = m_controller->mediaList();
    if (!list)
        return;
    const QVector<TRVMediaPtr> medias = list->medias();
    const qint64 index = m_controller->mediaIndex();
    // The list may have been replaced since the load began.
    if (index < 0 || index >= medias.size() || medias.at(index)->path() != path)
        return;
    m_twinIndex = twinMediaIndex(medias, index);
    if (m_twinIndex < 0)
        return;
    m_twinPath = medias.at(m_twinIndex)->path();
    emit twinChanged(m_twinIndex);
    if (!m_inset->load(m_twinPath)) {
        fail();
        return;
    }
    m_inset->setMuted(true);
    m_inset->setVolume(0);
    m_sync.start();
}

void TRVInsetPlayback::unloadTwin()
{
    m_sync.stop();
    if (m_inset->hasMedia())
        m_inset->unload();
    const bool hadTwin = m_twinIndex >= 0;
    m_twinPath.clear();
    m_twinIndex = -1;
    if (hadTwin)
        emit twinChanged(-1);
    m_pictureShown = false;
    m_failed = false;
    m_playAsked = false;
    m_lastDrift = 0;
    m_settleUntil = 0;
    m_restTarget = -1;
    m_runningEstimate = -1;
    m_mainClock = {};
    m_insetClock = {};
    updateShown();
}

void TRVInsetPlayback::fail()
{
    if (m_twinPath.isEmpty() || m_failed)
        return;
    TRVWarn() << "the other camera's recording cannot be shown:" << m_twinPath;
    m_failed = true;
    m_sync.stop();
    m_inset->unload();
    updateShown();
}

void TRVInsetPlayback::updateShown()
{
    const bool shown = m_enabled && !m_twinPath.isEmpty() && m_pictureShown && !m_failed;
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged(shown);
}

void TRVInsetPlayback::sync()
{
    if (!m_main->hasMedia() || m_main->mediaPath() != m_mainPath) {
        unloadTwin();
        return;
    }
    if (!m_inset->hasMedia() || m_failed)
        return;
    // The main player's state, not the controller's: the controller may wait for telemetry.
    const TRVMediaPlayer::State mainState = m_main->state();
    followTransport(mainState);
    followTime(mainState);
}

void TRVInsetPlayback::followTransport(TRVMediaPlayer::State mainState)
{
    const float rate = m_main->rate();
    if (rate > 0 && std::fabs(m_inset->rate() - rate) > 0.01f)
        m_inset->setRate(rate);
    const bool mainRuns = mainState == TRVMediaPlayer::State::Playing;
    const TRVMediaPlayer::State insetState = m_inset->state();
    if (mainRuns && !m_playAsked && insetState != TRVMediaPlayer::State::Ended) {
        m_playAsked = true;
        m_inset->play();
    } else if (!mainRuns && m_playAsked && mainState != TRVMediaPlayer::State::Opening
               && mainState != TRVMediaPlayer::State::Buffering) {
        m_playAsked = false;
        m_inset->pause();
    }
}

// libVLC reports a playing item's time in coarse steps; between them it moves with the clock.
qint64 TRVInsetPlayback::estimatedTime(TRVMediaPlayer *player, TimeClock &clock, bool running)
{
    const qint64 reported = player->time();
    const qint64 now = m_clock.elapsed();
    if (reported != clock.reported || !running) {
        clock.reported = reported;
        clock.seenAt = now;
        return reported;
    }
    const double ahead = double(now - clock.seenAt) * double(player->rate());
    return reported + std::min<qint64>(qint64(ahead), kMaxExtrapolationMs);
}

void TRVInsetPlayback::followTime(TRVMediaPlayer::State mainState)
{
    const bool mainRuns = mainState == TRVMediaPlayer::State::Playing;
    const TRVMediaPlayer::State insetState = m_inset->state();
    const bool insetRuns = insetState == TRVMediaPlayer::State::Playing;
    const qint64 mainTime = estimatedTime(m_main, m_mainClock, mainRuns);
    const qint64 insetTime = estimatedTime(m_inset, m_insetClock, insetRuns);
    m_runningEstimate = mainRuns ? mainTime : m_runningEstimate;
    // At rest the inset goes where the main one came to rest: where its clock had got to when it
    // paused (libVLC's time of a paused item lags behind its picture), and then to each place a
    // seek takes it. Frame steps are followed step by step (frameStepped).
    if (!mainRuns && !insetRuns && mainState == TRVMediaPlayer::State::Paused) {
        if (insetState != TRVMediaPlayer::State::Paused && insetState != TRVMediaPlayer::State::Ended)
            return; // still opening: it comes to rest first
        const qint64 reported = m_main->time();
        qint64 target = -1;
        if (m_restTarget < 0) {
            // The clock's estimate only for a plain pause; after a seek the reported time holds.
            const bool paused = m_runningEstimate >= 0 && std::llabs(m_runningEstimate - reported) < kRestSeekMinMs * 2;
            target = paused ? m_runningEstimate : reported;
        } else if (std::llabs(reported - m_restReported) > kRestSeekMinMs) {
            target = reported;
        }
        m_restReported = reported;
        if (target >= 0) {
            m_restTarget = target;
            seekInset(target);
        }
        return;
    }
    m_restTarget = -1;
    if (!mainRuns)
        m_runningEstimate = -1;
    if (m_clock.elapsed() < m_settleUntil)
        return;
    // Only an item that runs (or rests paused) has a time worth comparing.
    if (insetState != TRVMediaPlayer::State::Playing && insetState != TRVMediaPlayer::State::Paused)
        return;
    if (mainRuns != insetRuns)
        return; // the transport is catching up first
    const qint64 insetLength = m_inset->length();
    // A shorter twin rests on its last picture.
    if (insetLength > 0 && mainTime >= insetLength - kEndMarginMs)
        return;
    m_lastDrift = insetTime - mainTime;
    if (std::llabs(m_lastDrift) > kMaxDriftMs)
        seekInset(mainTime);
}

void TRVInsetPlayback::seekInset(qint64 ms)
{
    m_inset->setTime(ms);
    m_insetClock = {};
    m_settleUntil = m_clock.elapsed() + kSeekSettleMs;
}
