#pragma once

#include "TRVMediaPlayer.h"
#include "TRVPictureClock.h"
#include "VlcHandles.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <optional>

// TRVMediaPlayer on libVLC 3. Decoded pictures go through libVLC's video callbacks into
// frameBuffer(); libVLC's notices are raised on its own threads and only posted from there,
// tagged with the load generation, to be turned into signals on the owner's thread.
// libVLC 3 stops an item synchronously (it joins the decoder and output threads), so a load or unload after
// playing hands the libVLC player to a background thread to be stopped and released, and goes on with a fresh
// one.
class TRVVlcPlayer : public TRVMediaPlayer
{
    Q_OBJECT
public:
    // Uses the application's shared libVLC instance.
    explicit TRVVlcPlayer(QObject *parent = nullptr);
    // Uses an instance of its own, made with extra command-line options (e.g. "--aout=dummy").
    explicit TRVVlcPlayer(const QStringList &extraArgs, QObject *parent = nullptr);
    ~TRVVlcPlayer() override;

    // The instance all default-constructed players share, made on first use with the options
    // "--no-video-title-show", "--quiet", "--no-snapshot-preview", "--swscale-mode=0", "--no-osd" and those
    // in the environment variable TORVA_VLC_ARGS (separated by spaces). Null when libVLC cannot
    // start.
    static VlcSharedInstance sharedInstance();
    // False when libVLC could not be started; every operation is then a no-op.
    bool isValid() const { return m_player != nullptr; }
    // Why libVLC could not be started; empty while isValid().
    QString startError() const;

    // libVLC's picture counters of the loaded item (updated about once a second while playing).
    struct PictureStats
    {
        int decoded = 0;
        int displayed = 0;
        int lost = 0;
    };
    PictureStats pictureStats() const;

    bool load(const QString &filePath) override;
    void unload() override;
    bool hasMedia() const override { return m_media != nullptr; }
    QString mediaPath() const override { return m_path; }
    QUrl mediaUrl() const override;
    quint64 generation() const override { return m_generation.load(); }

    void play() override;
    void pause() override;
    void stop() override;
    void nextFrame() override;
    void setStartPaused(bool paused) override { m_startPaused = paused; }
    bool isPlaying() const override;
    State state() const override;

    float position() const override;
    void setPosition(float position) override;
    qint64 time() const override;
    void setTime(qint64 ms) override;
    qint64 length() const override;
    qint64 remainingTime() const override;
    qint64 shownTime() const override;
    void jumpForward(int seconds) override;
    void jumpBackward(int seconds) override;

    float rate() const override;
    void setRate(float rate) override;

    bool hasVideoOut() const override;
    QSize videoSize() const override;
    std::shared_ptr<TRVVideoFrameBuffer> frameBuffer() const override { return m_frames; }

    QList<AudioTrack> audioTracks() const override;
    int audioTrackCount() const override;
    int audioTrack() const override;
    bool setAudioTrack(int id) override;
    bool isMuted() const override { return m_muted; }
    void setMuted(bool muted) override;
    int volume() const override { return m_volume; }
    void setVolume(int volume) override;

    bool snapshot(const QString &filePath, const QSize &size = QSize()) override;

private:
    struct Callbacks; // libVLC's entry points, in the .cpp
    struct Output; // what one libVLC player's callbacks reach, in the .cpp
    struct Notice
    {
        int type = 0;
        quint64 generation = 0;
        qint64 value = 0;
        float fraction = 0;
        QString text;
    };

    void init(VlcSharedInstance instance);
    void createPlayer(float rate);
    void retirePlayer();
    void releaseMedia();
    bool hasRunningInput() const;
    void post(Notice notice);
    void deliver(const Notice &notice);
    void applyAudioSettings();
    void enlargeOutput();
    void takeSharpStill();
    void showSharpStill(const QImage &image, quint64 generation, quint64 epoch, int request);
    void dropSharpStill();

    VlcSharedInstance m_instance;
    VlcPlayerPtr m_player;
    std::shared_ptr<Output> m_output;
    bool m_playerUsed = false; // m_player has been told to play since it was made
    QThreadPool m_releases; // stops and releases retired libVLC players, one at a time
    VlcMediaPtr m_media;
    QString m_path;
    std::atomic<quint64> m_generation { 0 };
    std::shared_ptr<TRVVideoFrameBuffer> m_frames;
    int m_volume = 100;
    bool m_muted = false;
    // A seek asked for while no input runs (stopped or ended), applied by the next play().
    std::optional<qint64> m_pendingTime;
    bool m_startPaused = false;
    // A paused start's moment: its first picture is only the first libVLC had time to show, so
    // it is sought at rest once there.
    std::optional<qint64> m_restAfterStart;
    // A start made to come to rest: paused (and heard again) at its first picture.
    bool m_pauseAtFirstPicture = false;
    std::shared_ptr<TRVPictureClock> m_clock;
    void learnFrameDuration();
    bool m_startOptions = false; // the item has start options, which every later start sets anew
    std::optional<float> m_pendingPosition;
    QTemporaryDir m_snapshotDir; // private (0700): libVLC writes PNG there, we convert to JPEG
    int m_snapshotSerial = 0;
    QTimer m_outputResize; // after the view grew: re-create the video output at the new size
    // A seek asked for as the item comes to rest waits until the pause has settled: libVLC 3
    // loses the picture of a seek made then (the time moves, the picture stays). Seeks 50 ms
    // after the pause notice or later were all seen to show their picture.
    static constexpr int kPauseSettleMs = 100;
    // A start at a later moment asks for a little past it, inside the picture of that moment
    // (the frame duration is not known before the first picture).
    static constexpr double kStartAimMs = 10.0;
    struct Seek
    {
        bool byTime = true;
        qint64 ms = 0;
        float position = 0.0f;
    };
    void seekNowOrAtRest(const Seek &seek);
    void applySeek(const Seek &seek);
    void applyDeferredSeek();
    void dropDeferredSeek();
    void postSeekKept();
    QTimer m_settledSeek;
    bool m_aimedAtRest = false; // at rest after a seek aimed into its picture
    std::optional<Seek> m_deferredSeek;
    QElapsedTimer m_sincePaused; // valid while at rest after a pause notice
    bool m_pauseAsked = false; // pause() called, its notice not yet here
    // Paused, a full-size snapshot of the shown picture stands in for the small one; a request
    // is worth showing only while its number is current (no play, step or seek since).
    int m_stillRequest = 0;
    bool m_stillPending = false;
};
