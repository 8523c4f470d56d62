#include "TRVPictureClock.h"

#include <algorithm>
#include <cmath>

void TRVPictureClock::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameMs = 0;
    m_rate = 1.0;
    m_running = false;
    m_known = false;
    m_shown = -1;
    m_anchorPending = m_anchorNeedsGap = false;
    m_anchorMs = m_baseMs = 0;
    m_baseUs = 0;
    m_seekPicturePending = m_stepPending = false;
    m_tailLeft = 0;
    m_lastShownUs = 0;
    m_lastContent = 0;
    m_hasContent = false;
}

void TRVPictureClock::setFrameDuration(double ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frameMs = std::max(0.0, ms);
    if (m_known)
        m_shown = gridLocked(m_shown);
    m_baseMs = gridLocked(m_baseMs);
    m_anchorMs = gridLocked(m_anchorMs);
}

double TRVPictureClock::frameDuration() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frameMs;
}

void TRVPictureClock::setRate(double rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (rate <= 0 || rate == m_rate)
        return;
    // The slots from here on are of the new rate.
    if (m_known && !m_anchorPending) {
        m_baseMs = m_shown;
        m_baseUs = m_lastShownUs;
    }
    m_rate = rate;
}

void TRVPictureClock::startAt(double ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_anchorPending = true;
    m_anchorNeedsGap = false;
    m_anchorMs = gridLocked(std::max(0.0, ms));
    m_seekPicturePending = m_stepPending = false;
    m_tailLeft = 0;
}

void TRVPictureClock::resume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_known)
        return;
    m_anchorPending = true;
    m_anchorNeedsGap = false;
    m_anchorMs = m_seekPicturePending ? m_shown : m_shown + m_frameMs;
    m_seekPicturePending = m_stepPending = false;
    m_tailLeft = 0;
}

void TRVPictureClock::seekWhileRunning(double ms, qint64 nowUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_seekAskedUs = nowUs;
    m_anchorPending = true;
    m_anchorNeedsGap = true;
    m_anchorMs = gridLocked(std::max(0.0, ms));
}

void TRVPictureClock::seekAtRest(double ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown = gridLocked(std::max(0.0, ms));
    m_known = true;
    m_anchorPending = false;
    m_seekPicturePending = true;
    m_stepPending = false;
    m_tailLeft = 0;
}

void TRVPictureClock::stepAtRest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted when its picture comes: libVLC shows none for some steps (the first after a seek).
    m_stepPending = m_known;
    m_tailLeft = 0;
}

void TRVPictureClock::setRunning(bool running)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted on only from a picture whose time is known, and not while a start is still to show.
    if (m_running && !running)
        m_tailLeft = m_known && !m_anchorPending ? kPauseTailPictures : 0;
    else if (running)
        m_tailLeft = 0;
    m_running = running;
}

bool TRVPictureClock::shown(qint64 nowUs, quint64 content)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool fresh = !m_hasContent || content != m_lastContent;
    m_lastContent = content;
    m_hasContent = true;
    const qint64 previousUs = m_lastShownUs;
    m_lastShownUs = nowUs;
    if (!fresh)
        return false; // the same picture again
    if (!m_running) {
        // A seek's picture, then a step's, or one that was ready when playback paused.
        if (m_seekPicturePending) {
            m_seekPicturePending = false;
            return true;
        }
        if (m_stepPending && m_known) {
            m_stepPending = false;
            m_shown += m_frameMs;
        } else if (m_tailLeft > 0 && m_frameMs > 0) {
            --m_tailLeft;
            m_shown += m_frameMs;
        }
        return false;
    }
    if (m_anchorPending) {
        const bool afterSeek = m_anchorNeedsGap;
        if (m_anchorNeedsGap && nowUs - m_seekAskedUs > kSeekGapTimeoutUs) {
            m_anchorPending = false;
            m_known = false;
            return true;
        }
        if (!(m_anchorNeedsGap && previousUs > 0 && nowUs - previousUs < kSeekGapUs)) {
            m_anchorPending = false;
            m_known = true;
            m_baseUs = nowUs;
            m_baseMs = m_anchorMs;
            m_shown = m_anchorMs;
            return afterSeek;
        }
        if (!m_known)
            return false;
    } else if (!m_known) {
        return false;
    }
    const double elapsedMs = double(nowUs - m_baseUs) / 1000.0 * m_rate;
    if (m_frameMs <= 0) {
        m_shown = m_baseMs + std::max(0.0, elapsedMs);
        return false;
    }
    // The nearest slot: a picture shown late by more than half a frame counts a frame on, but that
    // stays with it (moving the base after such pictures would add the errors up).
    const double slots = std::max(0.0, std::round(elapsedMs / m_frameMs));
    m_shown = m_baseMs + slots * m_frameMs;
    return false;
}

double TRVPictureClock::shownTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_known ? m_shown : -1.0;
}

double TRVPictureClock::onGrid(double ms) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return gridLocked(ms);
}

double TRVPictureClock::gridLocked(double ms) const
{
    if (m_frameMs <= 0)
        return ms;
    return std::floor(ms / m_frameMs + 0.05) * m_frameMs;
}
