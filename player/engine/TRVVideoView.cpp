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
    // Hidden between recordings, the view is not resized by its layout; the area it is shown in
    // is its parent's.
    if (parent)
        parent->installEventFilter(this);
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
    notePreferredSize();
    // Runs on the decoder thread: post at most one repaint request at a time.
    m_frames->setFrameNotifier([this, pending = m_updatePending] {
        if (!pending->exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_updatePending->store(false);
                    update();
                },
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

void TRVVideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    notePreferredSize();
}

void TRVVideoView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    notePreferredSize();
}

bool TRVVideoView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        notePreferredSize();
    return QWidget::eventFilter(watched, event);
}

// Pictures come at the view's size when it is smaller than the video. When the view grows
// (full screen), the player re-creates its output at the new size a moment later; until then
// the picture is painted scaled up.
void TRVVideoView::notePreferredSize()
{
    if (!m_frames)
        return;
    QSize area = size();
    if (const QWidget *parent = parentWidget())
        area = area.expandedTo(parent->contentsRect().size());
    m_frames->setPreferredSize(area * devicePixelRatioF());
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
    m_pictureSize = frame.videoSize; // the picture may come smaller, its shape is the video's
    const QRect target = pictureRect();
    // Bars only where the picture does not cover.
    const QRegion bars = QRegion(rect()).subtracted(QRegion(target));
    for (const QRect &r : bars)
        painter.fillRect(r, Qt::black);
    notePictureRate();
    // Filtered scaling reads better (plates, the camera's text) but costs more: Qt spreads it over
    // its thread pool, and at double speed it loses pictures (figures in bench/README.md). So
    // filter at normal speed only, and not the first picture of a recording, which should appear
    // at once.
    // A new item may start without a paint in between (nothing to show while it loads).
    if (frame.epoch != m_shownEpoch)
        m_showing = false;
    const bool fast = m_fastPictures || !m_showing;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !fast && target.size() != frame.image.size());
    painter.drawImage(target, frame.image);
    ++m_painted;
    if (!m_showing) {
        m_showing = true;
        m_shownEpoch = frame.epoch;
        emit firstFramePainted();
    }
}
