#pragma once

#include <QObject>

// The observable playback state of the main window. The controls and the telemetry display follow
// its change signals; each signal is sent only when the value really changes.
class TRVPlayInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    // 0 front, 1 rear; 2 when the loaded recording has no sound or nothing is loaded.
    Q_PROPERTY(int audioMediaDirection READ audioMediaDirection WRITE setAudioMediaDirection NOTIFY
                   audioMediaDirectionChanged)
    // Fraction 0..1 of the recording's length.
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    // Shown picture height / the recording's picture height.
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    // Kept for observers; no playback operation sets them.
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)
    Q_PROPERTY(double y READ y WRITE setY NOTIFY yChanged)
    Q_PROPERTY(double z READ z WRITE setZ NOTIFY zChanged)

public:
    using QObject::QObject;

    bool isPlaying() const { return m_isPlaying; }
    int audioMediaDirection() const { return m_audioMediaDirection; }
    double position() const { return m_position; }
    double speed() const { return m_speed; }
    double scale() const { return m_scale; }
    double volume() const { return m_volume; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }

    void setIsPlaying(bool isPlaying);
    void setAudioMediaDirection(int direction);
    void setPosition(double position);
    void setSpeed(double speed);
    void setScale(double scale);
    void setVolume(double volume);
    void setX(double x);
    void setY(double y);
    void setZ(double z);

signals:
    void isPlayingChanged(bool isPlaying);
    void audioMediaDirectionChanged(int direction);
    void positionChanged(double position);
    void speedChanged(double speed);
    void scaleChanged(double scale);
    void volumeChanged(double volume);
    void xChanged(double x);
    void yChanged(double y);
    void zChanged(double z);

private:
    bool m_isPlaying = false;
    int m_audioMediaDirection = 2;
    double m_position = 0.0;
    double m_speed = 1.0;
    double m_scale = 0.0;
    double m_volume = 0.0;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
};
