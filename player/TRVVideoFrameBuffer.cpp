#include "TRVVideoFrameBuffer.h"

#include <algorithm>
#include <cmath>
#include <utility>

unsigned TRVVideoFrameBuffer::configure(unsigned width, unsigned height, quint64 epoch, const QSize &sourceSize)
{
    const unsigned pitch = width * 4;
    // A little slack past the end: converters may write whole blocks.
    const size_t bytes = size_t(pitch) * height + 64;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (epoch != m_epoch)
        return pitch;
    // libVLC asks again for each decoder it tries; keep the planes when the size stays.
    if (width != m_width || height != m_height || !m_back) {
        m_width = width;
        m_height = height;
        m_pitch = pitch;
        m_bytes = bytes;
        m_back = std::make_shared<Plane>(bytes);
        m_ready = std::make_shared<Plane>(bytes);
        m_front = std::make_shared<Plane>(bytes);
    }
    m_source = sourceSize;
    m_visible = m_videoSize = QSize();
    m_fresh = false;
    m_hasFrame = false;
    m_firstPending = true;
    return pitch;
}

std::shared_ptr<TRVVideoFrameBuffer::Plane> TRVVideoFrameBuffer::backPlane(quint64 epoch)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return epoch == m_epoch ? m_back : nullptr;
}

bool TRVVideoFrameBuffer::present(quint64 epoch, const std::shared_ptr<Plane> &plane)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (epoch != m_epoch || !plane || plane != m_back)
        return false;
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

QSize TRVVideoFrameBuffer::outputSize(const QSize &sourceSize) const
{
    QSize preferred;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        preferred = m_preferred;
    }
    if (preferred.isEmpty() || sourceSize.isEmpty()
        || (preferred.width() >= sourceSize.width() && preferred.height() >= sourceSize.height()))
        return sourceSize;
    // Even sizes: the converter works on 2x2 chroma blocks.
    const QSize fitted = sourceSize.scaled(preferred, Qt::KeepAspectRatio);
    return QSize(std::max(2, fitted.width() & ~1), std::max(2, fitted.height() & ~1));
}

void TRVVideoFrameBuffer::setPreferredSize(const QSize &size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_preferred = size;
}

void TRVVideoFrameBuffer::setVisibleSize(const QSize &size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoSize = size;
    // Scaled like the whole picture, padding included.
    QSize scaled = size;
    if (!m_source.isEmpty() && m_source != QSize(int(m_width), int(m_height)))
        scaled = QSize(int(std::lround(double(size.width()) * m_width / m_source.width())),
                       int(std::lround(double(size.height()) * m_height / m_source.height())));
    m_visible = QSize(std::min<int>(scaled.width(), int(m_width)), std::min<int>(scaled.height(), int(m_height)));
}

QSize TRVVideoFrameBuffer::visibleSize() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visible;
}

quint64 TRVVideoFrameBuffer::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fresh = false;
    m_hasFrame = false;
    m_firstPending = true;
    m_visible = m_videoSize = QSize();
    // The old item's decoder may still be writing its back plane; the new one gets its own.
    if (m_back)
        m_back = std::make_shared<Plane>(m_bytes);
    return ++m_epoch;
}

quint64 TRVVideoFrameBuffer::epoch() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_epoch;
}

void TRVVideoFrameBuffer::setFrameNotifier(std::function<void()> notifier)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notifier = std::move(notifier);
}

TRVVideoFrameBuffer::Frame TRVVideoFrameBuffer::currentFrame()
{
    std::shared_ptr<const Plane> plane;
    QSize visible, videoSize;
    int pitch = 0;
    quint64 epoch = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_hasFrame || m_visible.isEmpty())
            return {};
        if (m_fresh) {
            std::swap(m_ready, m_front);
            m_fresh = false;
        }
        plane = m_front;
        visible = m_visible;
        videoSize = m_videoSize;
        epoch = m_epoch;
        pitch = int(m_pitch);
    }
    // The decoder never writes front, and a new configure() gives fresh planes, so reading
    // outside the lock is safe while plane is held.
    QImage image(static_cast<const uchar *>(plane->data()), visible.width(), visible.height(), pitch, QImage::Format_RGB32);
    return {plane, image, videoSize.isEmpty() ? visible : videoSize, epoch};
}
