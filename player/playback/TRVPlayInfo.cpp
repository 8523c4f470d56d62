/*
 * Stores the playback values and announces them: every setter goes through assign() and emits its
 * signal only on a difference. The field is written before the signal goes out, so a slot reading
 * it back gets the new value, and a slot setting the same value again ends the round there, which
 * lets two-way bindings settle.
 */
#include "TRVPlayInfo.h"

namespace {

// Sets the field and tells whether it changed. Exact comparison on purpose: observers must hear
// about every new value, however small the step.
template <typename T> bool assign(T &field, T value)
{
    // A NaN differs even from itself, so it would be announced on every call.
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void TRVPlayInfo::setIsPlaying(bool isPlaying)
{
    if (assign(m_isPlaying, isPlaying))
        emit isPlayingChanged(m_isPlaying);
}

void TRVPlayInfo::setPlayState(PlayState state)
{
    if (assign(m_playState, state))
        emit playStateChanged(m_playState);
}

void TRVPlayInfo::setAudioMediaDirection(int direction)
{
    if (assign(m_audioMediaDirection, direction))
        emit audioMediaDirectionChanged(m_audioMediaDirection);
}

void TRVPlayInfo::setPosition(double position)
{
    if (assign(m_position, position))
        emit positionChanged(m_position);
}

void TRVPlayInfo::setTime(qint64 ms)
{
    if (assign(m_time, ms))
        emit timeChanged(m_time);
}

void TRVPlayInfo::setLength(qint64 ms)
{
    if (assign(m_length, ms))
        emit lengthChanged(m_length);
}

void TRVPlayInfo::setSpeed(double speed)
{
    if (assign(m_speed, speed))
        emit speedChanged(m_speed);
}

void TRVPlayInfo::setScale(double scale)
{
    if (assign(m_scale, scale))
        emit scaleChanged(m_scale);
}

// Stored as given: keeping to the range is up to the caller.
void TRVPlayInfo::setVolume(int volume)
{
    if (assign(m_volume, volume))
        emit volumeChanged(m_volume);
}

void TRVPlayInfo::setInsetShown(bool shown)
{
    if (assign(m_insetShown, shown))
        emit insetShownChanged(m_insetShown);
}
