#include "TRVPlaybackController.h"

#include "TRVBlackBoxData.h"
#include "TRVLoadingTicker.h"
#include "TRVLog.h"
#include "TRVMedia.h"
#include "TRVMediaList.h"
#include "TRVPlayInfo.h"
#include "TwinRecordings.h"

#include "NativePath.h"

#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The last picture stays on show this long before the next recording is loaded.
constexpr int kPlayNextDelayMs = 1000;
constexpr int kLoadingTickMs = 300;
constexpr double kLoadingSeconds = 15.0;
constexpr int kJumpSeconds = 10;
constexpr double kEndCheckPosition = 0.988;
constexpr double kAtEndPosition = 0.998;

int sliderSteps(double fraction)
{
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * TRVPlaybackController::kSliderSteps));
}

} // namespace

TRVPlaybackController::TRVPlaybackController(TRVMediaPlayer *player, TRVMediaList *mediaList, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_mediaList(mediaList)
    , m_playInfo(new TRVPlayInfo(this))
    , m_playNextTimer(new QTimer(this))
    , m_playStartTimeout(new QTimer(this))
    , m_seekLandingTimeout(new QTimer(this))
    , m_loadingTicker(new TRVLoadingTicker(kLoadingTickMs, kLoadingSeconds, this))
{
    connect(
        m_loadingTicker, &TRVLoadingTicker::progressChanged, this, &TRVPlaybackController::progressChanged);
    connect(m_loadingTicker, &TRVLoadingTicker::finished, this, [this] { setLoadingShown(false); });
    m_playNextTimer->setSingleShot(true);
    m_playNextTimer->setInterval(kPlayNextDelayMs);
    connect(m_playNextTimer, &QTimer::timeout, this, [this] {
        // A replay or another load in the meantime takes precedence.
        if (m_preparingPlayNext)
            playNext();
    });
    m_seekLandingTimeout->setSingleShot(true);
    m_seekLandingTimeout->setInterval(kSeekLandingTimeoutMs);
    connect(m_seekLandingTimeout, &QTimer::timeout, this, [this] { seekLanded(true); });
    connect(m_player, &TRVMediaPlayer::seekLanded, this, [this] { seekLanded(false); });
    m_playStartTimeout->setSingleShot(true);
    m_playStartTimeout->setInterval(kPlayStartTimeoutMs);
    connect(m_playStartTimeout, &QTimer::timeout, this, [this] {
        if (waitingForPlayStart())
            failLoad();
    });

    connect(m_player, &TRVMediaPlayer::stateChanged, this, &TRVPlaybackController::mediaPlayerStateChanged);
    connect(m_player, &TRVMediaPlayer::timeChanged, this, &TRVPlaybackController::mediaPlayerTimeChanged);
    connect(m_player, &TRVMediaPlayer::firstFrameShown, this, [this] {
        // A picture on show: the load has really started.
        if (m_loadState == LoadState::Starting)
            startedPlaying();
        // The picture size is often known only after the first playing report.
        if (m_playInfo->scale() == 0.0)
            updatePlayInfoScale();
    });
    // The sliders follow the position (both ways); the end shows as the slider's end.
    connect(m_playInfo, &TRVPlayInfo::positionChanged, this,
        [this](double position) { setSliderPosition(position >= 1.0 ? 1.0 : position); });
    connect(m_playInfo, &TRVPlayInfo::audioMediaDirectionChanged, this, &TRVPlaybackController::applyVolume);
    m_playInfo->setVolume(int(kStartVolume));
    connect(m_playInfo, &TRVPlayInfo::volumeChanged, this, [this](int volume) {
        applyVolume();
        emit volumeChanged(quint64(volume));
    });
    // The shown times follow the player's notices and the position (a seek at rest brings no
    // time notice).
    connect(m_player, &TRVMediaPlayer::timeChanged, this, &TRVPlaybackController::updateShownTimes);
    connect(m_player, &TRVMediaPlayer::lengthChanged, this, &TRVPlaybackController::updateShownTimes);
    connect(m_player, &TRVMediaPlayer::positionChanged, this, &TRVPlaybackController::updateShownTimes);
    connect(m_player, &TRVMediaPlayer::stateChanged, this, &TRVPlaybackController::updateShownTimes);
    connect(m_playInfo, &TRVPlayInfo::positionChanged, this, &TRVPlaybackController::updateShownTimes);
    followPlayerState();
    applyVolume();
}

TRVPlaybackController::~TRVPlaybackController()
{
    // A telemetry read still running keeps its own store and finds nobody to hand over to.
    ++m_loadGeneration;
}

void TRVPlaybackController::setLoadState(LoadState state)
{
    if (state == m_loadState)
        return;
    m_loadState = state;
    emit loadStateChanged(state);
}

quint64 TRVPlaybackController::volume() const
{
    return quint64(m_playInfo->volume());
}

void TRVPlaybackController::setVolume(quint64 volume)
{
    m_playInfo->setVolume(int(std::min(volume, kMaxVolume)));
}

void TRVPlaybackController::awaitSeekLanding(std::optional<float> setAgainAt)
{
    m_awaitingLanding = true;
    m_setAgainAt = setAgainAt;
    m_landingGeneration = m_player->generation();
    m_seekLandingTimeout->start();
}

// A step back is set once more when the first seek has landed (on the same item): libVLC can
// land it short. The seek has settled once the last one asked for has landed.
void TRVPlaybackController::seekLanded(bool timedOut)
{
    if (!m_awaitingLanding)
        return;
    const bool sameItem = m_player->generation() == m_landingGeneration;
    if (const std::optional<float> again = std::exchange(m_setAgainAt, std::nullopt); again && sameItem) {
        m_player->setPosition(*again);
        if (!timedOut) {
            m_seekLandingTimeout->start();
            return;
        }
    }
    endSeekLanding();
}

void TRVPlaybackController::endSeekLanding()
{
    m_awaitingLanding = false;
    m_setAgainAt.reset();
    m_seekLandingTimeout->stop();
    m_moving = false;
}

// The sliders are not moved under the user's hand.
void TRVPlaybackController::setSliderPosition(double fraction)
{
    if (m_sliderHeld)
        return;
    const int value = sliderSteps(fraction);
    m_sliderValue = value;
    emit sliderValueChanged(value);
}

void TRVPlaybackController::positionSliderChanged(int value, bool held)
{
    m_sliderValue = std::clamp(value, 0, kSliderSteps);
    m_playInfo->setPosition(double(m_sliderValue) / kSliderSteps);
    if (!held)
        videoPositionSliderMoved(m_sliderValue);
}

void TRVPlaybackController::setSliderHeld(bool held)
{
    m_sliderHeld = held;
}

void TRVPlaybackController::seekToFraction(double fraction)
{
    if (!m_player->hasMedia())
        return;
    const int value = sliderSteps(fraction);
    // As a slider set to the value it already has: nothing moves.
    if (value == m_sliderValue)
        return;
    emit sliderValueChanged(value);
    positionSliderChanged(value, false);
}

void TRVPlaybackController::setVideoVisible(bool visible)
{
    if (visible == m_videoVisible)
        return;
    m_videoVisible = visible;
    emit videoVisibleChanged(visible);
}

void TRVPlaybackController::setVideoAreaHeight(int height)
{
    m_videoAreaHeight = height;
    updatePlayInfoScale(); // contentResized
}

void TRVPlaybackController::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
}

void TRVPlaybackController::toggleFullScreen()
{
    emit fullScreenRequested(!m_fullScreen);
}

QString TRVPlaybackController::timeText(qint64 ms)
{
    const qint64 total = std::abs(ms) / 1000;
    // Whole seconds: less than a second left reads "00:00", not "-00:00".
    const QString sign = ms < 0 && total > 0 ? QStringLiteral("-") : QString();
    if (total >= 3600)
        return sign + QString::asprintf("%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
    return sign + QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}

bool TRVPlaybackController::playsBeforeEnd(const TRVMediaPlayer *player)
{
    // Within its last second a recording counts as ended, as its remaining time reads "00:00".
    return player && player->hasMedia() && player->isPlaying() && std::abs(player->remainingTime()) >= 1000;
}

void TRVPlaybackController::followPlayerState()
{
    const bool playing = playsBeforeEnd(m_player);
    m_playInfo->setIsPlaying(playing);
    using PlayState = TRVPlayInfo::PlayState;
    m_playInfo->setPlayState(
        playing ? PlayState::Playing : (m_player->hasMedia() ? PlayState::Paused : PlayState::Stopped));
}

// Elapsed and remaining time as every player shows them. Stopped in a place (paused, a seek
// waiting): where the position says, which a seek sets at once and the player's time only later.
void TRVPlaybackController::updateShownTimes()
{
    qint64 elapsed = 0, length = 0;
    if (m_player->hasMedia()) {
        elapsed = m_player->time();
        length = elapsed - m_player->remainingTime();
        const qint64 known = m_player->length();
        if (!m_player->isPlaying() && known > 0 && m_player->state() != TRVMediaPlayer::State::Ended) {
            elapsed = qint64(std::llround(m_playInfo->position() * double(known)));
            length = known;
        }
    }
    m_playInfo->setLength(length);
    m_playInfo->setTime(elapsed);
}

bool TRVPlaybackController::hasAudio(const TRVMediaPlayer *player)
{
    return player && player->hasMedia() && player->audioTrackCount() > 0;
}

bool TRVPlaybackController::playAtIndex(qint64 index)
{
    const qint64 count = m_mediaList ? m_mediaList->count() : 0;
    if (count == 0 || waitingForPlayStart())
        return false;
    index = std::clamp<qint64>(index, 0, count - 1);
    const TRVMediaPtr media = m_mediaList->mediaAtIndex(index);
    if (!media)
        return false;
    setLoadState(LoadState::Reading);
    m_resumeTime.reset();
    // Unloading stops the player too, without waiting for the old item's threads to end.
    m_player->unload();

    m_mediaIndex = index;
    emit currentRowChanged(index);
    m_preparingPlayNext = false;
    m_playNextTimer->stop();
    // A seek of the item before belongs to it.
    endSeekLanding();

    m_loadingPath = media->path();
    loadIntoPlayer();
    if (!m_player->hasMedia()) {
        failLoad(); // the player took nothing (libVLC did not start)
        return false;
    }
    showLoading(QStringLiteral("Loading..."));

    // The store of the old recording stays on show until the new one is handed over; the new one
    // is filled apart, so a slow read of an older load can never reach the one on show.
    const quint64 generation = ++m_loadGeneration;
    const QString path = m_loadingPath;
    emit loadBegan(path);
    updateShownTimes();
    delete m_telemetryRead;
    m_telemetryRead = new QFutureWatcher<std::shared_ptr<TRVBlackBoxData>>(this);
    auto *watcher = m_telemetryRead;
    connect(watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, generation] { handOver(generation, watcher->result()); });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path] {
        auto store = std::make_shared<TRVBlackBoxData>();
        store->ExtractStreamInformation(nativePath(path).constData());
        return store;
    }));
    m_playStartTimeout->start();
    return true;
}

void TRVPlaybackController::handOver(quint64 loadGeneration, std::shared_ptr<TRVBlackBoxData> store)
{
    if (loadGeneration != m_loadGeneration || m_loadState != LoadState::Reading)
        return; // superseded by a newer load, or given up
    m_blackBoxData = std::move(store);
    emit telemetryHandedOver(m_blackBoxData.get());
    initMediaControlView();
    setLoadState(LoadState::Starting);
    // A swapped-in twin starts at the moment it was swapped at.
    if (m_resumeTime && *m_resumeTime > 0)
        m_player->setTime(*m_resumeTime);
    if (m_resumeTime)
        m_player->setStartPaused(m_resumePaused);
    m_player->play();
    m_playStartTimeout->start();
    emit loadHandedOver();
}

// The file could not be played: free the player for the next load and tell whoever listens.
void TRVPlaybackController::failLoad()
{
    const QString path = m_loadingPath;
    ++m_loadGeneration;
    m_resumeTime.reset();
    setLoadState(LoadState::Idle);
    m_playStartTimeout->stop();
    m_player->unload();
    hideLoading();
    followPlayerState();
    showVideoViewForState();
    TRVWarn() << "could not play" << path;
    emit loadFailed(path);
    updateShownTimes();
}

// The next recording of the same camera: its twin, the other camera's recording of the same
// moment, often stands in the next row and comes along as the inset anyway.
bool TRVPlaybackController::playNext()
{
    if (!m_mediaList)
        return false;
    const qint64 next = neighbourMediaIndex(m_mediaList->medias(), m_mediaIndex, 1);
    return next >= 0 && playAtIndex(next);
}

bool TRVPlaybackController::playPrevious()
{
    if (!m_mediaList)
        return false;
    const qint64 previous = neighbourMediaIndex(m_mediaList->medias(), m_mediaIndex, -1);
    return previous >= 0 && playAtIndex(previous);
}

void TRVPlaybackController::stopPlay()
{
    m_player->pause();
    m_player->unload();
    // A load in progress ends here too, or every later load would be refused.
    ++m_loadGeneration;
    setLoadState(LoadState::Idle);
    m_preparingPlayNext = false;
    m_playNextTimer->stop();
    endSeekLanding();
    m_playStartTimeout->stop();
    hideLoading();
    followPlayerState();
    showVideoViewForState();
    updateShownTimes();
}

void TRVPlaybackController::loadIntoPlayer()
{
    m_player->load(m_loadingPath);
}

void TRVPlaybackController::initMediaControlView()
{
    setSliderPosition(0.0);
    setVideoScaleIndex(0);
    m_playInfo->setSpeed(1.0);
    m_player->setRate(1.0f);
    m_playInfo->setPosition(0.0);
    // The side buttons and the telemetry fields follow this.
    emit controlsReset();
    updateShownTimes();
}

// Shown while it plays, and at the end and while paused so that the last picture stays. Read
// from the player as it is now: a late stop notice after the end must not hide the picture.
void TRVPlaybackController::showVideoViewForState()
{
    const TRVMediaPlayer::State state = m_player->state();
    const bool hasMedia = m_player->hasMedia();
    const bool playing = hasMedia && m_player->isPlaying();
    const bool keepPicture
        = hasMedia && (state == TRVMediaPlayer::State::Ended || state == TRVMediaPlayer::State::Paused);
    setVideoVisible(playing || keepPicture);
}

// Decided from the notice's own state: the player may already be in a later one when the
// posted notice arrives.
void TRVPlaybackController::mediaPlayerStateChanged(TRVMediaPlayer::State state)
{
    showVideoViewForState();
    if (!m_player->hasMedia())
        return;
    const bool failed = state == TRVMediaPlayer::State::Error || state == TRVMediaPlayer::State::Stopped
        || state == TRVMediaPlayer::State::Ended;
    if (m_loadState == LoadState::Starting && failed) {
        failLoad(); // it ended or stopped before its time moved or a picture came
        return;
    }
    followPlayerState();
    // At rest the time labels and sliders show the picture's moment (libVLC's own time stays
    // where its last report left it, up to half a second off).
    const qint64 length = m_player->length();
    const qint64 shown = m_player->shownTime();
    if (state == TRVMediaPlayer::State::Paused && m_loadState == LoadState::Started && !m_moving
        && !m_sliderHeld && length > 0 && shown >= 0)
        m_playInfo->setPosition(std::clamp(double(shown) / double(length), 0.0, 1.0));
    if (state == TRVMediaPlayer::State::Ended)
        didFinishPlay();
    else if (state == TRVMediaPlayer::State::Playing && !waitingForPlayStart())
        applyVolume();
}

// The first sign that the loaded recording really plays.
void TRVPlaybackController::startedPlaying()
{
    setLoadState(LoadState::Started);
    m_playStartTimeout->stop();
    // After the notices already waiting (the first picture among them): its sound and scale
    // settings query libVLC, which is busy starting the item.
    const quint64 generation = m_loadGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_loadGeneration)
                didStartPlayer();
        },
        Qt::QueuedConnection);
}

void TRVPlaybackController::didStartPlayer()
{
    if (!m_player->hasMedia())
        return;
    if (m_resumeTime)
        resumeSwappedMoment();
    m_playInfo->setSpeed(double(m_player->rate()));
    followPlayerState();
    chooseAudioAuto();
    applyVolume();
    if (m_playInfo->scale() == 0.0 && m_player->hasVideoOut() && m_player->videoSize().width() > 0)
        updatePlayInfoScale();
}

void TRVPlaybackController::didFinishPlay()
{
    m_playInfo->setPosition(double(m_player->position()));
    followPlayerState();
    playNextAfterEnd();
}

void TRVPlaybackController::mediaPlayerTimeChanged(qint64 ms)
{
    if (m_loadState == LoadState::Starting && ms > 0)
        startedPlaying();
    showVideoViewForState();
    m_preparingPlayNext = false;
    if (!m_loadingTicker->isStopping()) {
        hideLoading();
        chooseAudioAuto();
    }
    followPlayerState();
    if (m_moving) {
        m_timeNoticeCounter = -1;
        if (m_movingPosition > 0)
            m_playInfo->setPosition(m_movingPosition);
        return;
    }
    m_timeNoticeCounter = (m_timeNoticeCounter + 1) % 3;
    if (m_timeNoticeCounter == 0 && !m_sliderHeld)
        m_playInfo->setPosition(double(m_player->position()));
}

void TRVPlaybackController::chooseAudioAuto()
{
    int direction = TRVMediaDirectionUnknown;
    if (hasAudio(m_player) && m_player->hasMedia())
        direction = mediaDirection(m_player->mediaUrl());
    m_playInfo->setAudioMediaDirection(direction);
}

void TRVPlaybackController::applyVolume()
{
    m_player->setMuted(false);
    m_player->setVolume(m_playInfo->volume());
}

void TRVPlaybackController::updatePlayInfoScale()
{
    if (!m_player->isPlaying() || !m_player->hasVideoOut() || m_videoAreaHeight <= 0)
        return;
    const int pictureHeight = m_player->videoSize().height();
    if (pictureHeight > 0)
        m_playInfo->setScale(double(m_videoAreaHeight) / pictureHeight);
}

// On the end notice of the recording that plays.
void TRVPlaybackController::playNextAfterEnd()
{
    if (m_preparingPlayNext || m_player->state() != TRVMediaPlayer::State::Ended
        || m_player->position() < kEndCheckPosition)
        return;
    m_preparingPlayNext = true;
    m_playNextTimer->start();
}

void TRVPlaybackController::setVideoScaleIndex(qint64 step)
{
    emit sizeStepRequested(step);
}

void TRVPlaybackController::setLoadingShown(bool shown)
{
    if (shown == m_loadingShown)
        return;
    m_loadingShown = shown;
    emit loadingShownChanged(shown);
}

bool TRVPlaybackController::stopVideoLoadingView() const
{
    return m_loadingTicker->isStopping();
}

double TRVPlaybackController::progress() const
{
    return m_loadingTicker->progress();
}

void TRVPlaybackController::showLoading(const QString &)
{
    setLoadingShown(true);
    m_loadingTicker->start();
}

void TRVPlaybackController::hideLoading()
{
    m_loadingTicker->stop();
}

void TRVPlaybackController::clickPlayButton()
{
    if (!m_player->hasMedia() || waitingForPlayStart())
        return;
    if (m_playInfo->isPlaying()) {
        if (playsBeforeEnd(m_player))
            m_player->pause();
        return;
    }
    if (m_player->position() < kAtEndPosition) {
        m_player->play();
        return;
    }
    const double slider = double(m_sliderValue) / kSliderSteps;
    if (slider >= kAtEndPosition) {
        m_player->unload();
        playAtIndex(m_mediaIndex);
        return;
    }
    // Played from the end state, the player starts at the time set while ended.
    m_player->setTime(qint64(double(m_player->length()) * slider));
    m_player->play();
}

void TRVPlaybackController::changeAndPlay(qint64 row)
{
    TRVLog() << QString::asprintf("selectedRow=%lld,mediaIndex=%lld,isPlaying=%d,count=%lld", row,
        m_mediaIndex, int(m_player->isPlaying()), m_mediaList ? m_mediaList->count() : 0LL);
    // The loaded row again: a failed load left nothing in the player, so load it anew.
    if (row != m_mediaIndex || !m_player->hasMedia()) {
        playAtIndex(row);
        return;
    }
    if (waitingForPlayStart())
        return;
    if (m_player->state() == TRVMediaPlayer::State::Ended)
        m_player->setPosition(0.0f);
    m_player->play();
}

void TRVPlaybackController::videoPositionSliderMoved(int value)
{
    const double v = double(value) / kSliderSteps;
    TRVLog() << QString::asprintf("[%s] position slider moved:%lf <=> %lf", "D ", m_playInfo->position(), v);
    followPlayerState();
    if (v >= kAtEndPosition) {
        m_player->setTime(m_player->length());
        return;
    }
    const double old = double(m_player->position());
    m_movingPosition = v;
    m_player->setPosition(float(v));
    awaitSeekLanding(old > v ? std::optional<float>(float(v)) : std::nullopt);
}

void TRVPlaybackController::jumpForward()
{
    TRVLog() << QString::asprintf("[%s] _player1.time=", "D ") + timeText(m_player->time())
            + QStringLiteral(",remainingTime.stringValue=") + timeText(m_player->remainingTime());
    if (m_moving || !m_player->hasMedia())
        return;
    if (float(m_player->remainingTime()) / 1000.0f > -float(kJumpSeconds)) {
        m_player->setTime(m_player->length());
        // At rest no time notice would move the sliders and times there.
        m_playInfo->setPosition(1.0);
        return;
    }
    m_moving = true;
    const qint64 length = m_player->length();
    m_movingPosition
        = double(m_player->position()) + (length > 0 ? kJumpSeconds * 1000.0 / double(length) : 0.0);
    // The sliders and time labels go there at once; at rest no time notice would move them.
    m_playInfo->setPosition(std::min(m_movingPosition, 1.0));
    m_player->jumpForward(kJumpSeconds);
    awaitSeekLanding(std::nullopt);
}

void TRVPlaybackController::jumpBackward()
{
    if (m_moving || !m_player->hasMedia())
        return;
    const float t = float(m_player->time()) / 1000.0f;
    if (t < float(kJumpSeconds)) {
        m_player->setTime(0);
        m_player->setPosition(0.0f);
        m_playInfo->setPosition(0.0);
        awaitSeekLanding(0.0f);
        return;
    }
    m_moving = true;
    const float length = float(std::max<qint64>(1, m_player->length()));
    const double p = std::max(0.0, double(m_player->position() - float(kJumpSeconds * 1000) / length));
    m_movingPosition = p;
    m_player->setPosition(float(p));
    m_playInfo->setPosition(p);
    awaitSeekLanding(float(p));
}

void TRVPlaybackController::increaseSpeed()
{
    if (m_playInfo->speed() + 1.0 > 2.0)
        return;
    m_player->setRate(m_player->rate() + 1.0f);
    m_playInfo->setSpeed(m_playInfo->speed() + 1.0);
}

void TRVPlaybackController::decreaseSpeed()
{
    if (m_playInfo->speed() <= 1.0)
        return;
    m_player->setRate(m_player->rate() - 1.0f);
    m_playInfo->setSpeed(m_playInfo->speed() - 1.0);
}

void TRVPlaybackController::sizeUp()
{
    if (playsBeforeEnd(m_player))
        setVideoScaleIndex(1);
}

void TRVPlaybackController::sizeDown()
{
    if (playsBeforeEnd(m_player))
        setVideoScaleIndex(-1);
}

void TRVPlaybackController::volumeUp()
{
    const quint64 now = volume();
    setVolume(now + 10 >= kMaxVolume ? kMaxVolume : now + 10);
}

void TRVPlaybackController::volumeDown()
{
    const quint64 now = volume();
    setVolume(now < 10 ? 0 : now - 10);
}

void TRVPlaybackController::volumeSliderMoved(int value)
{
    setVolume(quint64(std::max(0, value)));
}

void TRVPlaybackController::swapPlayer()
{
    if (!m_mediaList || !m_player->hasMedia() || waitingForPlayStart())
        return;
    const qint64 twin = twinMediaIndex(m_mediaList->medias(), m_mediaIndex);
    if (twin < 0)
        return;
    // The moment of the picture on show: at rest libVLC's own time can be a dozen pictures off.
    const qint64 shown = m_player->shownTime();
    const qint64 time = shown >= 0 ? shown : m_player->time();
    const bool paused = !playsBeforeEnd(m_player);
    if (!playAtIndex(twin))
        return;
    m_resumeTime = time;
    m_resumePaused = paused;
}

// The moment a swap came from, once the twin plays.
void TRVPlaybackController::resumeSwappedMoment()
{
    const qint64 time = *m_resumeTime;
    m_resumeTime.reset();
    const qint64 length = m_player->length();
    // It started there, at rest when the swap was made at rest. libVLC reports the time it
    // started from only once it plays or is sought, so at rest it is sought to the moment once
    // more (a seek at rest shows the same picture and sets the time).
    if (m_resumePaused) {
        m_player->pause();
        if (time > 0 && (length <= 0 || time < length))
            m_player->setTime(time);
    }
    if (length > 0)
        m_playInfo->setPosition(std::clamp(double(time) / double(length), 0.0, 1.0));
}

void TRVPlaybackController::stepFrame()
{
    if (m_player->hasMedia() && m_player->state() == TRVMediaPlayer::State::Paused) {
        m_player->nextFrame();
        emit frameStepped();
    }
}
