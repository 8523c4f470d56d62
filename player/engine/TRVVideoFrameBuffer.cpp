/*
 * Passes pictures from a decoder to a painter under one mutex, with an epoch number telling items
 * apart. clear() starts an item; its decoder then calls configure() for the format, backPlane()
 * for memory to fill and present() to publish it, and a call with an outdated epoch changes
 * nothing. currentFrame() wraps the newest picture in a QImage, but only after setVisibleSize()
 * has given a non-empty size. Methods ending in Locked expect the caller to hold the mutex, which
 * is not recursive.
 */
#include "TRVVideoFrameBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

// A little slack past the end: converters may write whole blocks.
TRVVideoFrameBuffer::Plane::Plane(unsigned w, unsigned h)
    : width(w)
    , height(h)
    , pitch(w * 4)
    , bytes(new uchar[size_t(w) * 4 * h + 64])
{ }

unsigned TRVVideoFrameBuffer::configure(
    unsigned width, unsigned height, quint64 epoch, const QSize &sourceSize)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An outdated decoder still gets a usable line length, because its caller sizes the scratch
    // memory from it.
    if (epoch != m_epoch)
        return width * 4;
    // Must be worked out before m_source is overwritten below.
    const bool sameVideo = m_hasFrame && sourceSize == m_source;
    m_width = width;
    m_height = height;
    m_source = sourceSize;
    // libVLC asks again for each decoder it tries; keep the planes when the size stays.
    // Planes of another size are remade when the decoder next asks for one; until then the
    // last picture of the same video stays on show.
    if (!m_back)
        m_back = std::make_shared<Plane>(width, height);
    // Leaving here keeps m_firstPending false, so the next present() is not reported as a first
    // picture again.
    if (sameVideo)
        return width * 4;
    m_videoSize = QSize();
    m_fresh = false;
    m_hasFrame = false;
    m_firstPending = true;
    m_still.reset();
    return width * 4;
}

std::shared_ptr<TRVVideoFrameBuffer::Plane> TRVVideoFrameBuffer::planeLocked()
{
    // A new plane replaces the old one instead of resizing it, as others may still hold the old
    // one.
    if (!m_back || m_back->width != m_width || m_back->height != m_height)
        m_back = std::make_shared<Plane>(m_width, m_height);
    return m_back;
}

std::shared_ptr<TRVVideoFrameBuffer::Plane> TRVVideoFrameBuffer::backPlane(quint64 epoch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return epoch == m_epoch ? planeLocked() : nullptr;
}

bool TRVVideoFrameBuffer::present(quint64 epoch, const std::shared_ptr<Plane> &plane, bool *shown)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (shown)
        *shown = false;
    // A plane fetched before clear() or before a size change is no longer m_back and is refused. A
    // held picture stays in m_back, so the decoder writes over it.
    if (epoch != m_epoch || !plane || plane != m_back || (m_holdAfterFirst && m_hasFrame))
        return false;
    if (shown)
        *shown = true;
    // An untaken older picture lands in m_back and is overwritten. After the swap m_back may also
    // be null or of an earlier size, which planeLocked() puts right.
    std::swap(m_back, m_ready);
    m_fresh = true;
    m_hasFrame = true;
    m_presented.fetch_add(1);
    const bool first = std::exchange(m_firstPending, false);
    // The first picture is announced by the owner once its visible size is known.
    if (!first && m_notifier)
        m_notifier();
    return first;
}

QSize TRVVideoFrameBuffer::outputSizeLocked(const QSize &sourceSize) const
{
    if (m_preferred.isEmpty() || sourceSize.isEmpty()
        || (m_preferred.width() >= sourceSize.width() && m_preferred.height() >= sourceSize.height()))
        return sourceSize;
    // Even sizes: the converter works on 2x2 chroma blocks.
    const QSize fitted = sourceSize.scaled(m_preferred, Qt::KeepAspectRatio);
    // For 1920x1080 and a preferred 1001x700, the fit is 1001x563 and the result 1000x562. The
    // lower bound of 2 keeps a very flat picture from rounding to zero.
    return QSize(std::max(2, fitted.width() & ~1), std::max(2, fitted.height() & ~1));
}

QSize TRVVideoFrameBuffer::outputSize(const QSize &sourceSize) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return outputSizeLocked(sourceSize);
}

void TRVVideoFrameBuffer::setPreferredSize(const QSize &size)
{
    std::function<void()> notifier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_preferred == size)
            return;
        m_preferred = size;
        // Copied so that it can run after the lock is released, which leaves it free to call back
        // into this buffer.
        notifier = m_preferredNotifier;
    }
    if (notifier)
        notifier();
}

void TRVVideoFrameBuffer::setPreferredSizeNotifier(std::function<void()> notifier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_preferredNotifier = std::move(notifier);
}

bool TRVVideoFrameBuffer::outputTooSmall() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_width == 0 || m_height == 0 || m_source.isEmpty())
        return false;
    // Small steps are not worth a restart of the output: the painter scales them.
    const QSize wanted = outputSizeLocked(m_source);
    // Whole-number form of the 10 % limit: with 1000 produced, 1100 wanted gives 11000 > 11000,
    // false, while 1101 gives true.
    return wanted.width() * 10 > int(m_width) * 11 || wanted.height() * 10 > int(m_height) * 11;
}

QSize TRVVideoFrameBuffer::producedSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return QSize(int(m_width), int(m_height));
}

QSize TRVVideoFrameBuffer::visibleLocked(unsigned width, unsigned height) const
{
    // Scaled like the whole picture, padding included.
    QSize scaled = m_videoSize;
    // A 1920x1088 source holding 1920x1080 of video, converted to 960x544, gives 1080 * 544 / 1088
    // = 540 visible lines.
    if (!m_source.isEmpty() && m_source != QSize(int(width), int(height)))
        scaled = QSize(int(std::lround(double(m_videoSize.width()) * width / m_source.width())),
            int(std::lround(double(m_videoSize.height()) * height / m_source.height())));
    return QSize(std::min<int>(scaled.width(), int(width)), std::min<int>(scaled.height(), int(height)));
}

void TRVVideoFrameBuffer::setVisibleSize(const QSize &size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoSize = size;
}

QSize TRVVideoFrameBuffer::visibleSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_videoSize.isEmpty())
        return {};
    return visibleLocked(m_width, m_height);
}

quint64 TRVVideoFrameBuffer::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fresh = false;
    // m_ready and m_front keep their old planes; this flag is what hides them until the next
    // present().
    m_hasFrame = false;
    m_firstPending = true;
    m_holdAfterFirst = false;
    m_videoSize = QSize();
    // The old item's decoder may still be writing its back plane; the new one gets its own.
    m_back.reset();
    m_width = m_height = 0;
    m_source = QSize();
    m_still.reset();
    return ++m_epoch;
}

quint64 TRVVideoFrameBuffer::epoch() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_epoch;
}

void TRVVideoFrameBuffer::setFrameNotifier(std::function<void()> notifier)
{
    // Notifiers run under this same mutex, so once this returns the previous one is no longer
    // running. For the same reason a frame notifier must not call into the buffer.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notifier = std::move(notifier);
}

bool TRVVideoFrameBuffer::showStill(const QImage &image, quint64 epoch)
{
    // Converting and copying happen before the lock is taken, so a large image does not hold up
    // the decoder or painter.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return false;
    auto still = std::make_shared<Plane>(unsigned(rgb.width()), unsigned(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(still->data() + size_t(y) * still->pitch, rgb.constScanLine(y), still->pitch);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The item may have changed during the copy, so the epoch is checked under the lock that also
    // covers the assignment.
    if (epoch != m_epoch || !m_hasFrame)
        return false;
    m_still = std::move(still);
    if (m_notifier)
        m_notifier();
    return true;
}

void TRVVideoFrameBuffer::releaseStill()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_still)
        return;
    m_still.reset();
    if (m_notifier)
        m_notifier();
}

void TRVVideoFrameBuffer::holdAfterFirstPicture(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The first picture still passes, since present() refuses only when m_hasFrame is also set.
    // clear() switches the hold off.
    m_holdAfterFirst = hold;
}

bool TRVVideoFrameBuffer::hasStill() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_still != nullptr;
}

TRVVideoFrameBuffer::Frame TRVVideoFrameBuffer::currentFrame()
{
    std::shared_ptr<const Plane> plane;
    QSize visible, videoSize;
    quint64 epoch = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hasFrame || m_videoSize.isEmpty())
            return {};
        // Without the flag, a second paint of the same picture would swap the older one back. The
        // swap happens under a still too, so releasing it reveals the newest picture.
        if (m_fresh) {
            std::swap(m_ready, m_front);
            m_fresh = false;
        }
        if (m_still) {
            plane = m_still;
            visible = QSize(int(plane->width), int(plane->height));
        } else {
            plane = m_front;
            // Uses the plane's own size: after configure() the front plane can still have the
            // previous one.
            visible = visibleLocked(plane->width, plane->height);
        }
        videoSize = m_videoSize;
        epoch = m_epoch;
    }
    // The decoder never writes front, and planes are never resized, so reading outside the lock
    // is safe while plane is held.
    QImage image(static_cast<const uchar *>(plane->data()), visible.width(), visible.height(),
        int(plane->pitch), QImage::Format_RGB32);
    return { plane, image, videoSize, epoch };
}
