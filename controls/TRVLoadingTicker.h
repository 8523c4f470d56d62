#pragma once

#include <QObject>
#include <QTimer>

// The clock of every loading indicator: from start() it adds a step each tick so that the progress
// reaches 100 after `seconds`, and it ends at the first tick after stop() or at 100, whichever comes
// first. A start while running begins again from 0 with one chain of ticks.
class TRVLoadingTicker : public QObject
{
    Q_OBJECT
public:
    TRVLoadingTicker(int tickMs, double seconds, QObject *parent = nullptr);

    void start();
    // Ends at the next tick.
    void stop();
    // Ends now, without another tick.
    void end();

    double progress() const { return m_progress; }
    bool isRunning() const { return m_timer.isActive(); }
    // No indicator is wanted any more (stopped, ended, or never started).
    bool isStopping() const { return m_stopping; }
    int tickMs() const { return m_timer.interval(); }

signals:
    void progressChanged(double progress);
    void finished();

private:
    void tick();

    QTimer m_timer;
    double m_step;
    double m_progress = 0.0;
    bool m_stopping = true;
};
