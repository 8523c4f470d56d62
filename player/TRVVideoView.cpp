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
    // The picture size is known from the first frame on.
    connect(player, &TRVMediaPlayer::firstFrameShown, this, qOverload<>(&QWidget::update));
    update();
}

void TRVVideoView::frameStep()
{
    if (m_player)
        m_player->nextFrame();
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
    // Filtered scaling looks better than nearest-pixel and measured cheap enough at 1080p.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != m_pictureSize);
    painter.drawImage(target, frame.image);
    ++m_painted;
    if (!m_showing) {
        m_showing = true;
        emit firstFramePainted();
    }
}
