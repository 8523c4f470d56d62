#pragma once

#include <QPointer>
#include <QProgressBar>

#include <functional>
#include <optional>

#include <QLabel>

// A progress bar that moves in whole steps, can write "40 % completed - Less than a minute
// remaining" into a label beside it, and can mirror itself in the application icon.
class RQProgressIndicator : public QProgressBar
{
    Q_OBJECT
public:
    // Milliseconds on a monotonic clock; replaceable so tests control time.
    using Clock = std::function<qint64()>;
    static qint64 steadyNowMs();

    // Starts as placed in a window: mirrored in the icon, time estimate on, percentage off.
    explicit RQProgressIndicator(QWidget *parent = nullptr);
    ~RQProgressIndicator() override;

    void setDoubleValue(double value);
    double doubleValue() const { return m_doubleValue; }
    // (value - minimum) / (maximum - minimum) of the nominal range; 0 for an empty range.
    double fractionDone() const;

    // An indeterminate bar animates and keeps its nominal range for the fraction.
    void setIndeterminate(bool indeterminate);
    bool isIndeterminate() const { return m_indeterminate; }
    double nominalMinimum() const;
    double nominalMaximum() const;

    void setDrawDockProgress(bool draw);
    bool drawDockProgress() const { return m_drawDockProgress; }
    void setDisplayPercentage(bool display);
    bool displayPercentage() const { return m_displayPercentage; }
    void setDisplayTimeRemaining(bool display);
    bool displayTimeRemaining() const { return m_displayTimeRemaining; }

    void setProgressText(QLabel *label);
    QLabel *progressText() const { return m_progressText; }

    void setClock(Clock clock);

    // "About five minutes remaining" and its neighbours, for a remaining time in seconds.
    static QString estimateText(double remainingSeconds);

    void updateProgressText();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restartMeasuring(qint64 now, double fraction);

    QPointer<QLabel> m_progressText;
    std::optional<qint64> m_startTime;
    std::optional<qint64> m_startTime2;
    double m_startFraction = 0.0;
    double m_startFraction2 = 0.0;
    bool m_drawDockProgress = true;
    bool m_displayPercentage = false;
    bool m_displayTimeRemaining = true;
    int m_lastValue = 0;
    double m_doubleValue = 0.0;
    bool m_indeterminate = false;
    int m_savedMinimum = 0;
    int m_savedMaximum = 100;
    Clock m_clock;
};
