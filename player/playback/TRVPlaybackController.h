#pragma once

#include "TRVMediaPlayer.h"

#include <QFutureWatcher>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <memory>
#include <optional>

class TRVBlackBoxData;
class TRVLoadingTicker;
class TRVMediaList;
class TRVPlayInfo;

// Plays the recordings of the library in the main window's one player: loading (telemetry read
// on the shared thread pool first), play and pause, the step to the next row at the end, seeking,
// the 10-second jumps, speed, window size and volume. Keeps the observable TRVPlayInfo and the
// model of the position sliders; holds no widget. The transport widgets follow it through a
// TRVPlaybackBinder, the main window through its signals.
class TRVPlaybackController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint64 volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(LoadState loadState READ loadState NOTIFY loadStateChanged)

public:
    // Where the current load is. A load counts as started only once the recording really plays:
    // its time moves or a picture is shown (libVLC reports "playing" for a moment even for a
    // file that is no video).
    enum class LoadState {
        Idle, // nothing being loaded: none yet, stopped, given up, or started
        Reading, // loaded into the player; the telemetry is being read
        Starting, // told to play; waiting for time or a picture
        Started, // the last load plays (or played)
    };
    Q_ENUM(LoadState)

    // Resolution of the position sliders: a slider value v stands for the position v / kSliderSteps.
    static constexpr int kSliderSteps = 1000;
    static constexpr quint64 kMaxVolume = 200;
    static constexpr quint64 kStartVolume = 70;
    // A load whose player neither plays nor fails within this time is given up.
    static constexpr int kPlayStartTimeoutMs = 8000;
    // A seek is taken as settled this long after it was asked for when the player never says
    // it has landed (a picture that does not change).
    static constexpr int kSeekLandingTimeoutMs = 1500;

    static QSize minWindowSize() { return QSize(1020, 640); }

    // The player and the library are not owned and must outlive the controller.
    TRVPlaybackController(TRVMediaPlayer *player, TRVMediaList *mediaList, QObject *parent = nullptr);
    ~TRVPlaybackController() override;

    TRVPlayInfo *playInfo() const { return m_playInfo; }
    // The telemetry of the recording handed over last; null before the first hand-over.
    const TRVBlackBoxData *blackBoxData() const { return m_blackBoxData.get(); }
    TRVMediaPlayer *player() const { return m_player; }
    TRVMediaList *mediaList() const { return m_mediaList; }

    LoadState loadState() const { return m_loadState; }
    // The play state's volume, 0..kMaxVolume.
    quint64 volume() const;
    void setVolume(quint64 volume);
    qint64 mediaIndex() const { return m_mediaIndex; }
    void setMediaIndex(qint64 index) { m_mediaIndex = index; }
    bool moving() const { return m_moving; }
    double movingPosition() const { return m_movingPosition; }
    // From playAtIndex until the load has started or is given up.
    bool waitingForPlayStart() const
    {
        return m_loadState == LoadState::Reading || m_loadState == LoadState::Starting;
    }
    bool preparingPlayNext() const { return m_preparingPlayNext; }
    bool stopVideoLoadingView() const;
    double progress() const;
    bool loadingShown() const { return m_loadingShown; }
    // The position sliders' value, 0..kSliderSteps.
    int sliderValue() const { return m_sliderValue; }
    bool videoVisible() const { return m_videoVisible; }
    bool isFullScreen() const { return m_fullScreen; }

    bool playAtIndex(qint64 index);
    bool playNext();
    bool playPrevious();
    void stopPlay();

    // Playing, with a media item, and not within its last second.
    static bool playsBeforeEnd(const TRVMediaPlayer *player);
    static bool hasAudio(const TRVMediaPlayer *player);
    // "00:00" form of a player time in whole seconds (a negative one of a second or more gets a
    // leading "-").
    static QString timeText(qint64 ms);

    void chooseAudioAuto();
    void didStartPlayer();
    void didFinishPlay();
    // At the end of the recording that plays: the next one after a moment on the last picture.
    void playNextAfterEnd();
    // Loads the recording of the current load into the player.
    void loadIntoPlayer();
    // Unmutes the player and gives it the play state's volume.
    void applyVolume();
    void updatePlayInfoScale();
    // Asks for the window one step larger (> 0) or smaller; 0 leaves full screen.
    void setVideoScaleIndex(qint64 step);
    void initMediaControlView();
    void showLoading(const QString &text);
    void hideLoading();

public slots:
    void clickPlayButton();
    // A double click on a list row.
    void changeAndPlay(qint64 row);
    void jumpForward();
    void jumpBackward();
    void increaseSpeed();
    void decreaseSpeed();
    void sizeUp();
    void sizeDown();
    void toggleFullScreen();
    void volumeUp();
    void volumeDown();
    void volumeSliderMoved(int value);
    // A position slider was moved by the user to value (0..kSliderSteps).
    void videoPositionSliderMoved(int value);
    // A position slider's value changed by the user (a drag, a click, a key); while it is held
    // down the seek waits for its release.
    void positionSliderChanged(int value, bool held);
    // Whether the user holds a position slider.
    void setSliderHeld(bool held);
    // Seek to a fraction of the recording, as a click on the slider would (the graph).
    void seekToFraction(double fraction);
    // The other camera's recording of the same moment becomes the one played, at the same time
    // and paused or playing as before; nothing without such a twin.
    void swapPlayer();
    // One picture forward while paused.
    void stepFrame();
    // The height of the video area, for the picture scale.
    void setVideoAreaHeight(int height);
    // The window's own full-screen state.
    void setFullScreen(bool fullScreen);

    void mediaPlayerStateChanged(TRVMediaPlayer::State state);
    void mediaPlayerTimeChanged(qint64 ms);

signals:
    void volumeChanged(quint64 volume);
    void loadStateChanged(TRVPlaybackController::LoadState state);
    // A load began: the player has the file, its telemetry is read from now on.
    void loadBegan(const QString &path);
    // The telemetry of the new load, before the controls are reset and the player told to play.
    void telemetryHandedOver(const TRVBlackBoxData *store);
    // The telemetry of a new load is in blackBoxData() and the player was told to play.
    void loadHandedOver();
    // A load was given up (the file is not a playable recording or has gone).
    void loadFailed(const QString &path);
    // The row of the recording being loaded.
    void currentRowChanged(qint64 row);
    // The controls were set as for a fresh load (speed, position, telemetry fields, side buttons).
    void controlsReset();
    // The window is asked to grow (> 0) or shrink by size steps; 0 only leaves full screen.
    void sizeStepRequested(qint64 step);
    void fullScreenRequested(bool fullScreen);
    // The position sliders are to show value (set by the controller, not by the user).
    void sliderValueChanged(int value);
    void videoVisibleChanged(bool visible);
    void loadingShownChanged(bool shown);
    void progressChanged(double progress);
    // The paused player was told to show its next picture.
    void frameStepped();

private:
    void setLoadState(LoadState state);
    void followPlayerState();
    void updateShownTimes();
    void startedPlaying();
    void resumeSwappedMoment();
    void handOver(quint64 loadGeneration, std::shared_ptr<TRVBlackBoxData> store);
    void failLoad();
    void showVideoViewForState();
    void setVideoVisible(bool visible);
    void setSliderPosition(double fraction);
    void setLoadingShown(bool shown);
    // Until the player says the seek just asked for has landed (or kSeekLandingTimeoutMs); with
    // setAgainAt, the position is set once more after the first landing.
    void awaitSeekLanding(std::optional<float> setAgainAt);
    void seekLanded(bool timedOut);
    void endSeekLanding();

    TRVMediaPlayer *m_player;
    TRVMediaList *m_mediaList;
    TRVPlayInfo *m_playInfo;
    std::shared_ptr<TRVBlackBoxData> m_blackBoxData;
    QFutureWatcher<std::shared_ptr<TRVBlackBoxData>> *m_telemetryRead = nullptr;

    LoadState m_loadState = LoadState::Idle;
    qint64 m_mediaIndex = -1;
    bool m_preparingPlayNext = false;
    bool m_loadingShown = false;
    bool m_moving = false;
    bool m_sliderHeld = false;
    bool m_videoVisible = false;
    bool m_fullScreen = false;
    int m_sliderValue = 0;
    int m_videoAreaHeight = 0;
    double m_movingPosition = 0.0;
    bool m_awaitingLanding = false;
    std::optional<float> m_setAgainAt;
    quint64 m_landingGeneration = 0;
    int m_timeNoticeCounter = -1;
    // Counts loads (and stops): a telemetry read hands over only while it belongs to the latest.
    quint64 m_loadGeneration = 0;
    QString m_loadingPath;
    QTimer *m_playNextTimer = nullptr;
    QTimer *m_playStartTimeout = nullptr;
    QTimer *m_seekLandingTimeout = nullptr;
    TRVLoadingTicker *m_loadingTicker = nullptr;
    // A swap's moment, taken up once the twin's load has started.
    std::optional<qint64> m_resumeTime;
    bool m_resumePaused = false;
};
