/*
 * Counts progress on a repeating timer and reports each step and the end by signals.
 */
#include "TRVLoadingTicker.h"

// 500 ms over 15 s makes 30 ticks, so each adds about 3.33.
TRVLoadingTicker::TRVLoadingTicker(int tickMs, double seconds, QObject *parent)
    : QObject(parent)
    , m_step(100.0 / (seconds / (tickMs / 1000.0)))
{
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &TRVLoadingTicker::tick);
}

void TRVLoadingTicker::start()
{
    m_stopping = false;
    m_progress = 0.0;
    m_timer.start();
    emit progressChanged(m_progress);
}

void TRVLoadingTicker::stop()
{
    m_stopping = true;
}

void TRVLoadingTicker::end()
{
    m_stopping = true;
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit finished();
}

void TRVLoadingTicker::tick()
{
    m_progress += m_step;
    emit progressChanged(m_progress);
    if (m_progress < 100.0 && !m_stopping)
        return;
    // Stopped before the signal, so a slot may call start() again without its new run being
    // cancelled here.
    m_timer.stop();
    m_stopping = true;
    emit finished();
}
