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

    // Decoder side. Each item's decoder writes with the epoch() of its load; a decoder of an
    // older item (still stopping in the background) changes nothing and gets no plane.
    // New picture format; returns the bytes per line. Resets the visible size.
    unsigned configure(unsigned width, unsigned height, quint64 epoch);
    // The plane to write the next picture into; null for an older item. Keep it until present().
    std::shared_ptr<Plane> backPlane(quint64 epoch);
    // plane (from backPlane()) holds a finished picture. Returns true for the first picture
    // since clear() or configure().
    bool present(quint64 epoch, const std::shared_ptr<Plane> &plane);

    // Owner side (main thread).
    void setVisibleSize(const QSize &size);
    QSize visibleSize() const;
    // Starts a new item: nothing is shown until its first picture. Returns its epoch.
    quint64 clear();
    quint64 epoch() const;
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
    size_t m_bytes = 0;
    quint64 m_epoch = 0;
    QSize m_visible;
    bool m_fresh = false;    // ready holds a picture the painter has not taken
    bool m_hasFrame = false; // front or ready holds a picture of the current item
    bool m_firstPending = true;
    std::function<void()> m_notifier;
    std::atomic<qint64> m_presented{0};
};
