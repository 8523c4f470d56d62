#include "TRVInsetPlayback.h"

#include "PlaybackSettingsKeys.h"
#include "TRVLog.h"
#include "TRVMediaList.h"
#include "TRVPlaybackController.h"
#include "TwinRecordings.h"

#include <QSettings>

#include <algorithm>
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
        // Stepped alike: a seek at rest only reaches some pictures, and libVLC's first step after
        // a seek shows none, for both players the same.
        if (m_inset->hasMedia() && !m_failed && m_inset->state() == TRVMediaPlayer::State::Paused)
            m_inset->nextFrame();
    });
    // Seeks are done alike, not chased: libVLC's times at rest are not exact (after a seek by
    // position nor after a pause), and the same seek on both shows the same picture.
    connect(m_main, &TRVMediaPlayer::timeSet, this, [this](qint64 ms) {
        if (following())
            seekInset(ms);
    });
    connect(m_main, &TRVMediaPlayer::positionSet, this, [this](float position) {
        if (!following())
            return;
        const qint64 mainLength = m_main->length();
        const qint64 insetLength = m_inset->length();
        if (mainLength <= 0 || std::llabs(mainLength - insetLength) < kFrameMs) {
            m_inset->setPosition(position);
            afterInsetSeek();
        } else {
            seekInset(qint64(double(mainLength) * double(position)));
        }
    });
    // Paused in the same call as the main one: through its notice the inset ran on for a picture or
    // two, more on a busy machine.
    connect(m_main, &TRVMediaPlayer::pauseRequested, this, [this] {
        if (following() && m_playAsked) {
            m_playAsked = false;
            m_inset->pause();
        }
    });
    // Play at once, not at the next comparison.
    connect(m_main, &TRVMediaPlayer::stateChanged, this, [this](TRVMediaPlayer::State state) {
        if (following())
            followTransport(state);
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
    m_driftCount = 0;
    m_landingPending = false;
    m_settleUntil = 0;
    m_resting = false;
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
    // An inset at its end plays again once the main one was taken back before it.
    const bool insetCanRun = insetState != TRVMediaPlayer::State::Ended
        || (m_inset->length() > 0 && m_main->time() < m_inset->length() - kEndMarginMs);
    if (mainRuns && !m_playAsked && insetCanRun) {
        m_playAsked = true;
        m_inset->play();
    } else if (!mainRuns && m_playAsked && mainState != TRVMediaPlayer::State::Opening
        && mainState != TRVMediaPlayer::State::Buffering) {
        m_playAsked = false;
        m_inset->pause();
    }
}

// The time of the picture on show, which changes a picture at a time; between them it moves with
// the clock.
qint64 TRVInsetPlayback::estimatedTime(TRVMediaPlayer *player, TimeClock &clock, bool running)
{
    const qint64 shown = player->shownTime();
    const qint64 reported = shown >= 0 ? shown : player->time();
    const qint64 now = m_clock.elapsed();
    if (reported != clock.reported || !running) {
        clock.reported = reported;
        clock.seenAt = now;
        return reported;
    }
    // Capped in wall time: no picture may come for a while (a seek).
    const qint64 since = std::min<qint64>(now - clock.seenAt, kMaxExtrapolationMs);
    return reported + qint64(double(since) * double(player->rate()));
}

void TRVInsetPlayback::followTime(TRVMediaPlayer::State mainState)
{
    const bool mainRuns = mainState == TRVMediaPlayer::State::Playing;
    const TRVMediaPlayer::State insetState = m_inset->state();
    const bool insetRuns = insetState == TRVMediaPlayer::State::Playing;
    const qint64 mainTime = estimatedTime(m_main, m_mainClock, mainRuns);
    const qint64 insetTime = estimatedTime(m_inset, m_insetClock, insetRuns);
    // At rest the inset is brought to the main one's picture when it rests more than a picture
    // away from it.
    if (!mainRuns && !insetRuns && mainState == TRVMediaPlayer::State::Paused) {
        if (insetState != TRVMediaPlayer::State::Paused && insetState != TRVMediaPlayer::State::Ended)
            return; // still opening: it comes to rest first
        if (m_clock.elapsed() < m_settleUntil)
            return; // a seek of the inset is still landing
        const qint64 insetLength = m_inset->length();
        m_lastDrift = insetTime - mainTime;
        const bool pastTwinsEnd = insetLength > 0 && mainTime >= insetLength - kEndMarginMs;
        // Without the time of either picture, libVLC's times are too coarse to move it by.
        const bool unknown = m_main->shownTime() < 0 || m_inset->shownTime() < 0;
        m_resting = unknown || pastTwinsEnd || std::llabs(m_lastDrift) <= kFrameMs + kFrameSlackMs;
        if (!m_resting)
            seekInset(mainTime);
        return;
    }
    m_resting = false;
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
    // The two players' pictures change at their own instants, so single comparisons are noisy by
    // up to a frame; only a drift that stays is corrected (a seek while running lands a little late, so never
    // for less).
    m_lastDrift = insetTime - mainTime;
    // A seek while running lands late by the time the inset takes to decode up to it (two or three
    // pictures on a busy machine): the next one aims that much ahead, or it never catches up.
    if (m_landingPending) {
        m_landingPending = false;
        m_seekLead = std::clamp<qint64>(m_seekLead - m_lastDrift, 0, kMaxSeekLeadMs);
    }
    m_driftCount = std::llabs(m_lastDrift) > kMaxDriftMs ? m_driftCount + 1 : 0;
    if (m_driftCount >= kDriftComparisons) {
        m_driftCount = 0;
        seekInset(mainTime + m_seekLead);
        m_landingPending = true;
    }
}

bool TRVInsetPlayback::following() const
{
    return m_inset->hasMedia() && !m_failed && m_main->mediaPath() == m_mainPath;
}

void TRVInsetPlayback::seekInset(qint64 ms)
{
    m_inset->setTime(ms);
    afterInsetSeek();
}

void TRVInsetPlayback::afterInsetSeek()
{
    m_insetClock = {};
    m_settleUntil = m_clock.elapsed() + kSeekSettleMs;
}
