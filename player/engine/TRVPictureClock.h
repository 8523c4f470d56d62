#pragma once

#include <QtGlobal>

#include <mutex>

// The media time of the picture on show. libVLC reports its time in coarse steps (every quarter
// to half second while playing, and not at all after a pause), so at rest its time can be off the
// picture by a dozen frames. Pictures are shown at their own times on a steady clock, though:
// from a picture whose time is known (the first after a start, a resume or a seek), each later one
// is as many frames on as frame slots have passed. Called from the video output thread (shown())
// and the owner's thread (everything else); all times of the steady clock in microseconds, media
// times in milliseconds.
class TRVPictureClock
{
public:
    // Nothing known (a new item).
    void reset();
    // The video's frame duration; 0 when not known, then times are not put on the frame grid.
    void setFrameDuration(double ms);
    double frameDuration() const;
    // Playback rate from now on.
    void setRate(double rate);
    // The next picture shown while running is the one at ms (a start there).
    void startAt(double ms);
    // Running again after a rest: the next picture is the one after the picture on show (or the
    // picture a seek at rest is still to show).
    void resume();
    // A seek while running, asked for at nowUs: pictures already on their way may still come
    // before the seek's first.
    void seekWhileRunning(double ms, qint64 nowUs);
    // A seek at rest: the picture to show is the one at ms.
    void seekAtRest(double ms);
    // A step at rest: the next new picture is one frame on.
    void stepAtRest();
    // Whether pictures come as playback runs (false at rest, where shown pictures are repeats,
    // a seek's or a step's).
    void setRunning(bool running);
    // A picture was shown at nowUs; content tells a new picture from a repeat of the last. True
    // when it is the first picture of a seek (or the wait for one has given up).
    bool shown(qint64 nowUs, quint64 content);

    // Time of the picture on show, -1 when not known.
    double shownTime() const;
    // The frame k of ms on the grid (ms itself when the frame duration is not known).
    double onGrid(double ms) const;

    // A picture that comes more than this after the one before, after a seek while running, is
    // taken as the seek's first (libVLC buffers anew after a seek, pictures then pause for 100 ms
    // or more; pictures still on their way come at the usual pace).
    static constexpr qint64 kSeekGapUs = 60000;
    // No such pause this long after the seek: which picture was its first is not known.
    static constexpr qint64 kSeekGapTimeoutUs = 700000;
    // libVLC's output still shows the pictures it had ready when playback paused, after the pause
    // notice; at most this many, each the next frame.
    static constexpr int kPauseTailPictures = 3;

private:
    double gridLocked(double ms) const;

    mutable std::mutex m_mutex;
    double m_frameMs = 0;
    double m_rate = 1.0;
    bool m_running = false;
    bool m_known = false;
    double m_shown = -1; // time of the picture on show
    // The next picture while running is the anchor: its time is m_anchorMs.
    bool m_anchorPending = false;
    bool m_anchorNeedsGap = false;
    double m_anchorMs = 0;
    qint64 m_seekAskedUs = 0;
    // On the steady clock, when the anchor was shown.
    qint64 m_baseUs = 0;
    double m_baseMs = 0;
    // At rest: a seek's or a step's new picture is still to come.
    bool m_seekPicturePending = false;
    bool m_stepPending = false;
    // New pictures still to count as the next frame after a pause.
    int m_tailLeft = 0;
    qint64 m_lastShownUs = 0;
    quint64 m_lastContent = 0;
    bool m_hasContent = false;
};
