#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class TRVMediaPlayer;
class TRVVideoFrameBuffer;

// Shows the player's pictures: scaled to fill the view at their own aspect ratio, centred,
// with black bars; follows every resize (full screen included). Paints on the GUI thread from
// the frame buffer that the decoder fills, so the decoder never waits for painting.
class TRVVideoView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVVideoView(QWidget *parent = nullptr);
    ~TRVVideoView() override;

    void setPlayer(TRVMediaPlayer *player);
    TRVMediaPlayer *player() const { return m_player; }

    // Where the picture goes inside the view (empty when there is no picture).
    QRect pictureRect() const;
    qint64 paintedFrames() const { return m_painted; }

    // Asks for pictures at the size of the area the view is shown in. A hidden view hears of no
    // resize until it is shown, so a view placed while hidden says it here, before the player
    // makes its output (re-making it later costs a seek and grey pictures until a key frame).
    void notePreferredSize();

public slots:
    // One picture forward while paused.
    void frameStep();

signals:
    // The first picture after the buffer was cleared has been painted.
    void firstFramePainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void detach();
    void notePictureRate();

    QPointer<TRVMediaPlayer> m_player;
    std::shared_ptr<TRVVideoFrameBuffer> m_frames;
    // One update() in flight at a time, however fast pictures come.
    std::shared_ptr<std::atomic<bool>> m_updatePending;
    QSize m_pictureSize;
    bool m_showing = false;
    quint64 m_shownEpoch = 0; // of the frame buffer's item on show
    qint64 m_painted = 0;
    qint64 m_lastPresented = -1;
    QElapsedTimer m_pictureClock;
    double m_pictureIntervalMs = 33.0;
    bool m_fastPictures = false;
};
