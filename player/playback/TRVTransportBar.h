#pragma once

#include <QVector>
#include <QWidget>

#include <memory>

namespace Ui {
class TRVTransportBar;
}
class QBoxLayout;
class QSlider;
class TRVImpactTicks;

// The transport bar under the video: times and the position slider with the impact ticks and a
// clip's marks, the play, jump, speed, size, full-screen, swap, capture, print and volume
// controls. It shows what its slots are told and asks for what the user does through its
// signals; it knows no player.
class TRVTransportBar : public QWidget
{
    Q_OBJECT
public:
    // The controls, for their tooltips and the commands they run.
    enum class Control {
        Play,
        JumpBackward,
        JumpForward,
        DecreaseSpeed,
        Speed,
        IncreaseSpeed,
        SizeDown,
        Size,
        SizeUp,
        FullScreen,
        Swap,
        Capture,
        Print,
        VolumeDown,
        Volume,
        VolumeUp,
        Position,
    };
    Q_ENUM(Control)

    // Resolution of the position slider: a value v stands for the position v / kPositionSteps.
    static constexpr int kPositionSteps = 1000;
    static constexpr int kMaxVolume = 200;

    explicit TRVTransportBar(QWidget *parent = nullptr);
    ~TRVTransportBar() override;

    QWidget *control(Control which) const;
    // For keeping the graph's time axis over the slider's.
    QSlider *positionSlider() const;
    QBoxLayout *positionRow() const;
    TRVImpactTicks *impactTicks() const { return m_ticks; }

    int positionValue() const;
    bool isPositionHeld() const;
    int volume() const;
    bool isPlaying() const { return m_playing; }
    QString speedText() const;
    QString sizeText() const;
    QString elapsedText() const;
    QString remainingText() const;

public slots:
    void setPlaying(bool playing);
    void setSpeed(double speed);
    void setSizeText(const QString &text);
    // Elapsed and remaining time (negative or 0) in milliseconds.
    void setTimes(qint64 elapsed, qint64 remaining);
    // Moves the slider unless the user holds it; sends no positionMoved.
    void setPositionValue(int value);
    void setVolume(int volume);
    void setImpactMarks(const QVector<double> &positions);
    // A clip's start and end (positions 0 to 1) drawn on the slider; a negative one is none.
    void setClipMarks(double start, double end);
    void setSwapEnabled(bool enabled);

signals:
    void playClicked();
    void jumpBackwardClicked();
    void jumpForwardClicked();
    void decreaseSpeedClicked();
    void increaseSpeedClicked();
    void sizeDownClicked();
    void sizeUpClicked();
    void fullScreenClicked();
    void swapClicked();
    void captureClicked();
    void printClicked();
    void volumeDownClicked();
    void volumeUpClicked();
    // The user moved the slider to value (a drag while held, a click or a key otherwise).
    void positionMoved(int value, bool held);
    void positionPressed();
    void positionReleased(int value);
    void volumeMoved(int volume);

private:
    std::unique_ptr<Ui::TRVTransportBar> m_ui;
    TRVImpactTicks *m_ticks = nullptr;
    bool m_playing = false;
};
