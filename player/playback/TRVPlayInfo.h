#pragma once

#include <QObject>

// The observable playback state of the main window, owned by the playback controller and read by
// everything else (the transport bar, the telemetry display, the drive, the window). Each signal
// is sent only when the value really changes.
class TRVPlayInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(PlayState playState READ playState WRITE setPlayState NOTIFY playStateChanged)
    // 0 front, 1 rear; 2 when the loaded recording has no sound or nothing is loaded.
    Q_PROPERTY(int audioMediaDirection READ audioMediaDirection WRITE setAudioMediaDirection NOTIFY
            audioMediaDirectionChanged)
    // Fraction 0..1 of the recording's length.
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    // The moment shown and the recording's length, in milliseconds (0 with nothing loaded).
    Q_PROPERTY(qint64 time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(qint64 length READ length WRITE setLength NOTIFY lengthChanged)
    // The playback rate, 1 or 2.
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    // Shown picture height / the recording's picture height.
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    // Sound volume 0..200.
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    // The other camera's picture is on show in the corner.
    Q_PROPERTY(bool insetShown READ insetShown WRITE setInsetShown NOTIFY insetShownChanged)

public:
    enum class PlayState { Stopped, Paused, Playing };
    Q_ENUM(PlayState)

    using QObject::QObject;

    bool isPlaying() const { return m_isPlaying; }
    PlayState playState() const { return m_playState; }
    int audioMediaDirection() const { return m_audioMediaDirection; }
    double position() const { return m_position; }
    qint64 time() const { return m_time; }
    qint64 length() const { return m_length; }
    // time - length: negative or 0.
    qint64 remainingTime() const { return m_time - m_length; }
    double speed() const { return m_speed; }
    double scale() const { return m_scale; }
    int volume() const { return m_volume; }
    bool insetShown() const { return m_insetShown; }

    void setIsPlaying(bool isPlaying);
    void setPlayState(PlayState state);
    void setAudioMediaDirection(int direction);
    void setPosition(double position);
    void setTime(qint64 ms);
    void setLength(qint64 ms);
    void setSpeed(double speed);
    void setScale(double scale);
    void setVolume(int volume);
    void setInsetShown(bool shown);

signals:
    void isPlayingChanged(bool isPlaying);
    void playStateChanged(TRVPlayInfo::PlayState state);
    void audioMediaDirectionChanged(int direction);
    void positionChanged(double position);
    void timeChanged(qint64 ms);
    void lengthChanged(qint64 ms);
    void speedChanged(double speed);
    void scaleChanged(double scale);
    void volumeChanged(int volume);
    void insetShownChanged(bool shown);

private:
    bool m_isPlaying = false;
    PlayState m_playState = PlayState::Stopped;
    int m_audioMediaDirection = 2;
    double m_position = 0.0;
    qint64 m_time = 0;
    qint64 m_length = 0;
    double m_speed = 1.0;
    double m_scale = 0.0;
    int m_volume = 70;
    bool m_insetShown = false;
};
