#include "TRVPlayInfo.h"

namespace {

// Sets the field and tells whether it changed. Exact comparison on purpose: observers must hear
// about every new value, however small the step.
template <typename T>
bool assign(T &field, T value)
{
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

void TRVPlayInfo::setVolume(double volume)
{
    if (assign(m_volume, volume))
        emit volumeChanged(m_volume);
}

void TRVPlayInfo::setX(double x)
{
    if (assign(m_x, x))
        emit xChanged(m_x);
}

void TRVPlayInfo::setY(double y)
{
    if (assign(m_y, y))
        emit yChanged(m_y);
}

void TRVPlayInfo::setZ(double z)
{
    if (assign(m_z, z))
        emit zChanged(m_z);
}
