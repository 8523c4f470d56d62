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
        explicit Plane(size_t size)
            : bytes(new uchar[size])
        {
        }
        uchar *data() const { return bytes.get(); }
        std::unique_ptr<uchar[]> bytes;
    };

    struct Frame
    {
        std::shared_ptr<const Plane> plane; // keeps the pixels alive while image is used
        QImage image;                       // wraps plane, visible part only
        bool isValid() const { return !image.isNull(); }
    };

    // Decoder side.
    // New picture format; returns the bytes per line. Resets the visible size.
    unsigned configure(unsigned width, unsigned height);
    uchar *backPixels();
    // The back plane holds a finished picture. Returns true for the first picture since
    // clear() or configure().
    bool present();

    // Owner side (main thread).
    void setVisibleSize(const QSize &size);
    QSize visibleSize() const;
    void clear();
    // Called (from the decoder thread, under the lock) after each present() but the first;
    // keep it short.
    void setFrameNotifier(std::function<void()> notifier);

    // Painter side: the newest presented picture, or an invalid frame when none is shown.
    Frame currentFrame();

    qint64 presentedFrames() const { return m_presented.load(); }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<Plane> m_back, m_ready, m_front;
    unsigned m_width = 0, m_height = 0, m_pitch = 0;
    QSize m_visible;
    bool m_fresh = false;    // ready holds a picture the painter has not taken
    bool m_hasFrame = false; // front or ready holds a picture of the current item
    bool m_firstPending = true;
    std::function<void()> m_notifier;
    std::atomic<qint64> m_presented{0};
};
