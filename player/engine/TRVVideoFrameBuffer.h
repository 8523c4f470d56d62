#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Hand-over of decoded pictures (32-bit RGB) from the decoder thread to the painting thread.
// Three planes: the decoder writes "back", present() swaps it with "ready", the painter swaps
// "ready" into "front" and paints from it without holding the lock, so neither side waits for
// the other longer than a pointer swap.
class TRVVideoFrameBuffer
{
public:
    // Pixels of one picture; not cleared, a plane is only shown after the decoder filled it.
    struct Plane
    {
        Plane(unsigned width, unsigned height);
        uchar *data() const { return bytes.get(); }
        const unsigned width, height, pitch;
        std::unique_ptr<uchar[]> bytes;
    };

    struct Frame
    {
        std::shared_ptr<const Plane> plane; // keeps the pixels alive while image is used
        QImage image; // wraps plane, visible part only
        QSize videoSize; // the video's own size, image may be smaller
        quint64 epoch = 0; // of the item it belongs to
        bool isValid() const { return !image.isNull(); }
    };

    // Decoder side. Each item's decoder writes with the epoch() of its load; a decoder of an
    // older item (still stopping in the background) changes nothing and gets no plane.
    // New picture format of width x height, converted from pictures of sourceSize; returns
    // the bytes per line. Before the item's first picture this starts it afresh (libVLC tries
    // several decoders); after it (the output was re-created at another size) the last picture
    // stays on show until one of the new size is presented.
    unsigned configure(unsigned width, unsigned height, quint64 epoch, const QSize &sourceSize);
    // The plane to write the next picture into, of the configured size; null for an older item.
    // Keep it until present().
    std::shared_ptr<Plane> backPlane(quint64 epoch);
    // plane (from backPlane()) holds a finished picture. Returns true for the first picture
    // since clear() or configure(); *shown tells whether it is shown at all.
    bool present(quint64 epoch, const std::shared_ptr<Plane> &plane, bool *shown = nullptr);

    // The size (in pixels) to have libVLC deliver pictures at, for a picture of sourceSize:
    // fitted into the preferred size when that is smaller, else the picture's own.
    QSize outputSize(const QSize &sourceSize) const;

    // Painter side: the largest area pictures are shown in, in device pixels (empty: any).
    // Pictures bigger than that are scaled down by libVLC's converter, which costs far less
    // than converting them whole and scaling while painting. Applies from the next configure().
    void setPreferredSize(const QSize &size);
    // Called (on the caller's thread, outside the lock) when setPreferredSize() changes it.
    void setPreferredSizeNotifier(std::function<void()> notifier);
    // True when pictures come noticeably smaller (over 10 % in a dimension) than outputSize()
    // would now choose: re-creating the output would make them sharper.
    bool outputTooSmall() const;
    // Size pictures are converted to now (empty before the first configure()).
    QSize producedSize() const;

    // Owner side (main thread).
    // The part of the source pictures that is the video (without the decoder's padding).
    void setVisibleSize(const QSize &size);
    QSize visibleSize() const;
    // Starts a new item: nothing is shown until its first picture. Returns its epoch.
    quint64 clear();
    quint64 epoch() const;
    // Called (from the decoder thread, under the lock) after each present() but the first;
    // keep it short.
    void setFrameNotifier(std::function<void()> notifier);

    // Shows image (a picture of the current item, usually at the video's own size, made while
    // paused) instead of the decoder's pictures until releaseStill() or the next item; false
    // when epoch is no longer current or nothing is shown. Calls the frame notifier.
    bool showStill(const QImage &image, quint64 epoch);
    void releaseStill();
    bool hasStill() const;
    // While held, the pictures after the item's first are not shown (a start that is to come to
    // rest on its first picture runs a few pictures on before the pause lands).
    void holdAfterFirstPicture(bool hold);

    // Painter side: the newest presented picture, or an invalid frame when none is shown.
    Frame currentFrame();

    qint64 presentedFrames() const { return m_presented.load(); }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Plane> m_back, m_ready, m_front;
    std::shared_ptr<const Plane> m_still; // shown instead of the decoder's pictures
    std::shared_ptr<Plane> planeLocked(); // m_back, remade when of another size
    QSize visibleLocked(unsigned width, unsigned height) const;
    QSize outputSizeLocked(const QSize &sourceSize) const;

    unsigned m_width = 0, m_height = 0;
    quint64 m_epoch = 0;
    QSize m_videoSize; // the video's own size (empty until known)
    QSize m_preferred;
    std::function<void()> m_preferredNotifier;
    QSize m_source; // what each picture is converted from
    bool m_fresh = false; // ready holds a picture the painter has not taken
    bool m_hasFrame = false; // front or ready holds a picture of the current item
    bool m_firstPending = true;
    bool m_holdAfterFirst = false;
    std::function<void()> m_notifier;
    std::atomic<qint64> m_presented { 0 };
};
