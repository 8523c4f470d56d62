#include "TRVVideoView.h"

#include "TRVMediaPlayer.h"
#include "TRVVideoFrameBuffer.h"

#include <QPaintEvent>
#include <QPainter>

TRVVideoView::TRVVideoView(QWidget *parent)
    : QWidget(parent)
    , m_updatePending(std::make_shared<std::atomic<bool>>(false))
{
    // Every pixel is painted (picture or black), nothing behind needs drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

TRVVideoView::~TRVVideoView()
{
    detach();
}

void TRVVideoView::detach()
{
    if (m_frames)
        m_frames->setFrameNotifier({}); // waits for a running notifier to finish
    m_frames.reset();
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = nullptr;
}

void TRVVideoView::setPlayer(TRVMediaPlayer *player)
{
    detach();
    m_player = player;
    m_showing = false;
    if (!player) {
        update();
        return;
    }
    m_frames = player->frameBuffer();
    // Runs on the decoder thread: post at most one repaint request at a time.
    m_frames->setFrameNotifier([this, pending = m_updatePending] {
        if (!pending->exchange(true))
            QMetaObject::invokeMethod(this, [this] { m_updatePending->store(false); update(); },
                                      Qt::QueuedConnection);
    });
    // The picture size is known from the first frame on; show it without waiting for a later
    // pass of the event loop.
    connect(player, &TRVMediaPlayer::firstFrameShown, this, [this] {
        if (isVisible())
            repaint();
    });
    update();
}

void TRVVideoView::frameStep()
{
    if (m_player)
        m_player->nextFrame();
}

void TRVVideoView::notePictureRate()
{
    const qint64 presented = m_frames->presentedFrames();
    if (presented == m_lastPresented)
        return; // a repaint of the same picture (resize, expose)
    const bool consecutive = presented == m_lastPresented + 1 && m_pictureClock.isValid();
    m_lastPresented = presented;
    if (!consecutive) {
        m_pictureClock.start();
        return;
    }
    // Smoothed interval between pictures; faster than about 40 per second means fast playback.
    m_pictureIntervalMs = 0.8 * m_pictureIntervalMs + 0.2 * double(m_pictureClock.restart());
    m_fastPictures = m_pictureIntervalMs < 25.0;
}

QRect TRVVideoView::pictureRect() const
{
    if (m_pictureSize.isEmpty())
        return {};
    const QSize fitted = m_pictureSize.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void TRVVideoView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    TRVVideoFrameBuffer::Frame frame;
    if (m_frames)
        frame = m_frames->currentFrame();
    if (!frame.isValid()) {
        m_pictureSize = QSize();
        m_showing = false;
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    m_pictureSize = frame.image.size();
    const QRect target = pictureRect();
    // Bars only where the picture does not cover.
    const QRegion bars = QRegion(rect()).subtracted(QRegion(target));
    for (const QRect &r : bars)
        painter.fillRect(r, Qt::black);
    notePictureRate();
    // Filtered scaling reads better (plates, the camera's text) but costs more: Qt spreads it over
    // its thread pool. 1080p30 at 2x on 2 cores: filtered 164-169 % CPU and 6-7 of 300 pictures
    // lost, nearest-pixel 142-149 % and 1-3 lost (bench/playback). So filter at normal speed only,
    // and not the first picture of a recording, which should appear at once.
    const bool fast = m_fastPictures || !m_showing;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !fast && target.size() != m_pictureSize);
    painter.drawImage(target, frame.image);
    ++m_painted;
    if (!m_showing) {
        m_showing = true;
        emit firstFramePainted();
    }
}
