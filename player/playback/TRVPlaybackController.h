#pragma once

#include "TRVMediaPlayer.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>

class CustomWindow;
class QAbstractButton;
class QAbstractItemView;
class QSlider;
class QWidget;
class RQProgressIndicator;
class TRVBlackBoxData;
class TRVMediaList;
class TRVPlayInfo;
class TRVTelemetryDisplay;
class ZNImageButton;
class ZNVideoBackgroundImageView;

// Plays the recordings of the library in the main window's one player: loading (telemetry read
// on the shared thread pool first), play and pause, the step to the next row at the end, seeking,
// the 10-second jumps, speed, window size and volume. Keeps the observable TRVPlayInfo that the
// controls and the telemetry display follow.
class TRVPlaybackController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint64 volume READ volume WRITE setVolume NOTIFY volumeChanged)

public:
    // Views of the main window; not owned. Any may be null except window.
    struct Views
    {
        CustomWindow *window = nullptr;
        QWidget *videoContainerView = nullptr;
        ZNVideoBackgroundImageView *player1BackgroundView = nullptr;
        QAbstractButton *speedTextButton = nullptr;
        QAbstractButton *sizeTextButton = nullptr;
        ZNImageButton *playButton = nullptr;
        QSlider *videoPositionSlider = nullptr; // 0..kSliderSteps
        QSlider *videoPositionSliderForFullScreen = nullptr;
        QSlider *volumeSlider = nullptr; // 0..200
        RQProgressIndicator *progressIndicator = nullptr;
        QAbstractItemView *mediaListTableView = nullptr;
    };

    // Resolution of the position sliders: a slider value v stands for the position v / kSliderSteps.
    static constexpr int kSliderSteps = 1000;
    static constexpr quint64 kMaxVolume = 200;
    static constexpr quint64 kStartVolume = 70;
    // A load whose player neither plays nor fails within this time is given up.
    static constexpr int kPlayStartTimeoutMs = 8000;

    static QSize minWindowSize() { return QSize(1020, 640); }

    // The player, its view and the library are not owned and must outlive the controller.
    TRVPlaybackController(const Views &views, TRVMediaPlayer *player, QWidget *video1View,
                          TRVMediaList *mediaList, QObject *parent = nullptr);
    ~TRVPlaybackController() override;

    // Where the telemetry of the play position is shown (not owned; may stay unset).
    void setTelemetryDisplay(TRVTelemetryDisplay *display) { m_telemetryDisplay = display; }
    // Runs the side-button update of the list column after a load.
    void setSideButtonsUpdater(std::function<void()> update) { m_updateSideButtons = std::move(update); }

    TRVPlayInfo *playInfo() const { return m_playInfo; }
    // The telemetry of the recording handed over last; null before the first hand-over.
    const TRVBlackBoxData *blackBoxData() const { return m_blackBoxData.get(); }
    TRVMediaPlayer *player() const { return m_player; }

    quint64 volume() const { return m_volume; }
    void setVolume(quint64 volume);
    qint64 mediaIndex() const { return m_mediaIndex; }
    void setMediaIndex(qint64 index) { m_mediaIndex = index; }
    bool moving() const { return m_moving; }
    double movingPosition() const { return m_movingPosition; }
    bool waitingForPlayStart() const { return m_waitingForPlayStart; }
    bool preparingPlayNext() const { return m_preparingPlayNext; }
    bool stopVideoLoadingView() const { return m_stopVideoLoadingView; }
    double progress() const { return m_progress; }

    bool playAtIndex(qint64 index);
    bool playNext();
    bool playPrevious();
    void stopPlay();

    // Playing, with a media item, and not at its very end.
    static bool isPlaying(const TRVMediaPlayer *player);
    static bool hasAudio(const TRVMediaPlayer *player);
    // "00:00" form of a player time in whole seconds (a negative one of a second or more gets a
    // leading "-").
    static QString timeText(qint64 ms);

    void chooseAudioAuto();
    void didStartPlayer();
    void didFinishPlay();
    void startTimerPlayNext();
    void timerPlayNext();
    void syncVideoPositionDelay(double seconds);
    void updateVideoUI();
    void updateAudioUI();
    void updatePlayInfoScale();
    void setVideoScaleIndex(qint64 step);
    void initMediaControlView();
    void showLoading(const QString &text);
    void updateLoadingWindow(double seconds);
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
    void volumeUp();
    void volumeDown();
    void volumeSliderMoved(int value);
    // A position slider was moved by the user to value (0..kSliderSteps).
    void videoPositionSliderMoved(int value);
    void swapPlayer();
    // One picture forward while paused.
    void stepFrame();

    void mediaPlayerStateChanged(TRVMediaPlayer::State state);
    void mediaPlayerTimeChanged(qint64 ms);

signals:
    void volumeChanged(quint64 volume);
    // The telemetry of a new load is in blackBoxData() and the player was told to play.
    void loadHandedOver();
    // A load was given up (the file is not a playable recording or has gone).
    void loadFailed(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindViews();
    void bindPositionSlider(QSlider *slider);
    void handOver(quint64 loadGeneration, std::shared_ptr<TRVBlackBoxData> store);
    void failLoad();
    void showVideoViewForState();
    void setSlidersToPosition(double position);
    void setSliderValue(QSlider *slider, double fraction);
    void updatePositionDisplays(double position);
    void runLater(int ms, std::function<void()> work);
    double sliderValue() const;

    Views m_views;
    TRVMediaPlayer *m_player;
    QPointer<QWidget> m_video1View;
    TRVMediaList *m_mediaList;
    TRVPlayInfo *m_playInfo;
    TRVTelemetryDisplay *m_telemetryDisplay = nullptr;
    std::function<void()> m_updateSideButtons;
    std::shared_ptr<TRVBlackBoxData> m_blackBoxData;
    QFutureWatcher<std::shared_ptr<TRVBlackBoxData>> *m_telemetryRead = nullptr;

    qint64 m_mediaIndex = -1;
    quint64 m_volume = kStartVolume;
    bool m_preparingPlayNext = false;
    bool m_stopVideoLoadingView = true;
    bool m_waitingForPlayStart = false;
    bool m_moving = false;
    bool m_playRequested = false; // the hand-over of the current load has told the player to play
    double m_movingPosition = 0.0;
    double m_progress = 0.0;
    int m_timeNoticeCounter = -1;
    // Counts loads (and stops): a telemetry read hands over only while it belongs to the latest.
    quint64 m_loadGeneration = 0;
    QString m_loadingPath;
    QTimer *m_playStopTimer = nullptr;
    QTimer m_playStartTimeout;
    quint64 m_loadingSerial = 0; // one tick chain of the loading indicator at a time
};
