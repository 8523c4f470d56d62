/*
 * Stands in for a real media player without decoding anything: a test moves the clock with
 * advance(), and the signals of playback follow. Calls change the state at once, but most notices
 * are queued through post() and arrive when the event loop runs; pauseRequested, positionSet and
 * timeSet are emitted directly. Loading or unloading media raises m_generation, which silences
 * notices still queued for the previous media.
 */
#include "FakeMediaPlayer.h"

#include <QMetaObject>

#include <cmath>

namespace testsupport {

namespace {
constexpr qint64 kDefaultLengthMs = 60000;
}

FakeMediaPlayer::FakeMediaPlayer(QObject *parent)
    : TRVMediaPlayer(parent)
{ }

// The generation is noted when the notice is queued and compared when it is delivered. If a second
// file is loaded before the event loop runs, the first one's playing signal never arrives.
void FakeMediaPlayer::post(std::function<void()> notice)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, notice = std::move(notice)] {
            if (generation == m_generation)
                notice();
        },
        Qt::QueuedConnection);
}

void FakeMediaPlayer::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    // The state is captured by value, so play() followed at once by pause() still reports Playing
    // and then Paused.
    post([this, state] {
        emit stateChanged(state);
        switch (state) {
        case State::Playing:
            emit playing();
            break;
        case State::Paused:
            emit paused();
            break;
        case State::Stopped:
            emit stopped();
            break;
        case State::Ended:
            emit endReached();
            break;
        case State::Error:
            emit encounteredError();
            break;
        default:
            break;
        }
    });
}

bool FakeMediaPlayer::load(const QString &filePath)
{
    unload();
    // Recorded before the refusal check, so refused paths are listed too. A refused load leaves no
    // media, since the old one is already unloaded.
    m_loads << filePath;
    if (m_refused.contains(filePath))
        return false;
    // unload() returns early when nothing was loaded, so the generation is raised here as well.
    ++m_generation;
    m_path = filePath;
    m_hasMedia = true;
    m_length = m_lengths.value(filePath, kDefaultLengthMs);
    m_time = 0;
    m_state = State::NothingSpecial;
    const qint64 length = m_length;
    post([this, length] { emit lengthChanged(length); });
    return true;
}

// Emits no signal. A paused start requested for the old media does not carry over to the next.
void FakeMediaPlayer::unload()
{
    if (!m_hasMedia)
        return;
    ++m_generation;
    m_hasMedia = false;
    m_path.clear();
    m_time = 0;
    m_length = 0;
    m_framesShown = false;
    m_startPaused = false;
    m_state = State::NothingSpecial;
}

QUrl FakeMediaPlayer::mediaUrl() const
{
    return m_hasMedia ? QUrl::fromLocalFile(m_path) : QUrl();
}

void FakeMediaPlayer::play()
{
    ++m_playCalls;
    if (!m_hasMedia)
        return;
    if (m_failing.contains(m_path)) {
        setState(State::Error);
        return;
    }
    // Playing again after the end starts from zero, unless a seek has moved the time back first.
    if (m_state == State::Ended && m_time >= m_length)
        m_time = 0;
    // As libVLC's player does for a paused start: it plays, and pauses at its first picture.
    if (m_startPaused && m_state != State::Paused && m_state != State::Playing) {
        // A paused start works once. Listeners get playing, then the first frame, then the pause;
        // m_framesShown is set so that advance() does not announce the frame again.
        m_startPaused = false;
        m_framesShown = true;
        setState(State::Playing);
        post([this] {
            emit firstFrameShown();
            pause();
        });
        return;
    }
    setState(State::Playing);
}

void FakeMediaPlayer::pause()
{
    // The request is reported even when there is nothing to pause.
    emit pauseRequested();
    if (m_hasMedia && m_state == State::Playing)
        setState(State::Paused);
}

void FakeMediaPlayer::stop()
{
    if (m_hasMedia)
        setState(State::Stopped);
}

void FakeMediaPlayer::nextFrame()
{
    if (!m_hasMedia || m_state != State::Paused)
        return;
    // A step is no seek: no seek notice, no landing.
    m_time = std::min(m_length, m_time + 40);
    const qint64 time = m_time;
    const float fraction = position();
    post([this, time, fraction] {
        emit timeChanged(time);
        emit positionChanged(fraction);
    });
}

void FakeMediaPlayer::advance(qint64 ms)
{
    if (!m_hasMedia || m_state != State::Playing)
        return;
    // In a normal start the first frame is announced by the first advance(), not by play().
    if (!m_framesShown) {
        m_framesShown = true;
        post([this] { emit firstFrameShown(); });
    }
    // Scaled by the rate and capped at the end: 1000 ms at rate 1.5 moves 1500 ms.
    m_time = std::min(m_length, m_time + qint64(double(ms) * double(m_rate)));
    const qint64 time = m_time;
    const float fraction = position();
    post([this, time, fraction] {
        emit timeChanged(time);
        emit positionChanged(fraction);
    });
    // Comes after the time notice is queued, so listeners learn the final time before endReached.
    if (m_time >= m_length)
        setState(State::Ended);
}

float FakeMediaPlayer::position() const
{
    return m_hasMedia && m_length > 0 ? float(double(m_time) / double(m_length)) : 0.0f;
}

void FakeMediaPlayer::setPosition(float position)
{
    if (!m_hasMedia)
        return;
    // Reports the value as given, before clamping: 1.5 is reported as 1.5 but seeks to the end.
    emit positionSet(position);
    setTime(std::llround(double(std::clamp(position, 0.0f, 1.0f)) * double(m_length)));
}

void FakeMediaPlayer::setTime(qint64 ms)
{
    if (!m_hasMedia)
        return;
    emit timeSet(ms);
    m_time = std::clamp<qint64>(ms, 0, m_length);
    const float fraction = position();
    post([this, fraction] { emit positionChanged(fraction); });
    // While landings are held, a seek stays unfinished until landSeek() is called.
    if (!m_holdLandings)
        landSeek();
}

void FakeMediaPlayer::landSeek()
{
    post([this] { emit seekLanded(); });
}

QList<TRVMediaPlayer::AudioTrack> FakeMediaPlayer::audioTracks() const
{
    if (audioTrackCount() == 0)
        return {};
    return { AudioTrack { 1, QStringLiteral("Track 1") } };
}

} // namespace testsupport
