#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

class TRVVideoFrameBuffer;

// The one media player of the main window, as the playback controller sees it. No libVLC type
// appears here, so the controller and its tests never depend on the player library's headers.
// All notices arrive on the thread that owns the player (the main thread).
class TRVMediaPlayer : public QObject
{
    Q_OBJECT
public:
    // Numbered like the player library's own state list (the end state is 6).
    enum class State {
        NothingSpecial = 0,
        Opening = 1,
        Buffering = 2,
        Playing = 3,
        Paused = 4,
        Stopped = 5,
        Ended = 6,
        Error = 7
    };
    Q_ENUM(State)

    struct AudioTrack
    {
        int id = -1;
        QString name;
    };

    static constexpr int maxVolume = 200;

    using QObject::QObject;
    ~TRVMediaPlayer() override = default;

    // Media item. load() stops the current item first; notices of the old item are dropped.
    virtual bool load(const QString &filePath) = 0;
    virtual void unload() = 0;
    virtual bool hasMedia() const = 0;
    virtual QString mediaPath() const = 0;
    virtual QUrl mediaUrl() const = 0;
    // Counts loads and unloads; every notice belongs to the generation it was raised in.
    virtual quint64 generation() const = 0;

    // Transport. play() in the end or error state starts the item again (at a time or position
    // set while ended, else at the start).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void nextFrame() = 0;
    // The next start of the item (play() while it does not run) comes to rest on its first picture,
    // without sound.
    virtual void setStartPaused(bool paused) = 0;
    virtual bool isPlaying() const = 0;
    virtual State state() const = 0;

    // Position as a fraction 0..1 of the length; times in whole milliseconds.
    virtual float position() const = 0;
    virtual void setPosition(float position) = 0;
    virtual qint64 time() const = 0;
    virtual void setTime(qint64 ms) = 0;
    virtual qint64 length() const = 0;
    virtual qint64 remainingTime() const = 0; // time - length: negative or 0
    // The time of the picture on show (libVLC's own time can be a dozen pictures off it, and
    // stays where it was when the item comes to rest); -1 when not known.
    virtual qint64 shownTime() const = 0;
    virtual void jumpForward(int seconds) = 0;
    virtual void jumpBackward(int seconds) = 0;

    virtual float rate() const = 0;
    virtual void setRate(float rate) = 0;

    // Video: whether a picture is being shown, and its size (empty when none).
    virtual bool hasVideoOut() const = 0;
    virtual QSize videoSize() const = 0;
    // Where decoded pictures go; a TRVVideoView paints from it.
    virtual std::shared_ptr<TRVVideoFrameBuffer> frameBuffer() const = 0;

    // Sound: tracks of the playing item (the "disabled" choice is not a track).
    virtual QList<AudioTrack> audioTracks() const = 0;
    virtual int audioTrackCount() const = 0;
    virtual int audioTrack() const = 0;
    virtual bool setAudioTrack(int id) = 0;
    virtual bool isMuted() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0; // clamped to 0..maxVolume

    // Starts writing the shown frame as JPEG to filePath (an empty size: the frame's own size)
    // away from the calling thread. Returns false when no frame can be taken; otherwise
    // snapshotTaken() follows once, when the file is complete or has failed.
    virtual bool snapshot(const QString &filePath, const QSize &size = QSize()) = 0;

signals:
    void stateChanged(TRVMediaPlayer::State state);
    void timeChanged(qint64 ms);
    void positionChanged(float position);
    // A seek was asked for, with the time or position given (before libVLC has done it).
    void timeSet(qint64 ms);
    void positionSet(float position);
    // The latest seek has landed: its first picture is on show, or, while no input runs, it is kept
    // as where the next start begins. A seek whose picture never comes raises none.
    void seekLanded();
    // pause() was called (before libVLC has paused).
    void pauseRequested();
    void lengthChanged(qint64 ms);
    void playing();
    void paused();
    void stopped();
    void endReached();
    void encounteredError();
    // The first picture of the loaded item is in frameBuffer() and its size is known.
    void firstFrameShown();
    void snapshotTaken(const QString &filePath, bool ok);
};
