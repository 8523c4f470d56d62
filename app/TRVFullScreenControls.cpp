/*
 * Moves a control bar between its slot in a layout and an overlay on the bottom edge of the video.
 * setFullScreen takes the bar out of the layout or puts it back. While it is out, mouse moves seen
 * on the window show it and restart a single-shot timer, whose timeout hides it, and a resize or
 * move of the video places it again.
 */
#include "TRVFullScreenControls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TRVFullScreenControls::TRVFullScreenControls(
    QWidget *bar, QBoxLayout *layout, QWidget *video, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_layout(layout)
    , m_video(video)
    , m_hideTimer(new QTimer(this))
{
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kHideDelayMs);
    m_hideTimer->setTimerType(Qt::PreciseTimer);
    connect(m_hideTimer, &QTimer::timeout, this, &TRVFullScreenControls::hideBarIfResting);
    m_video->installEventFilter(this);
}

void TRVFullScreenControls::setFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    // Set before the bar is touched: setBarShown places the bar over the video only while this is
    // true.
    m_fullScreen = fullScreen;
    if (fullScreen) {
        // Read before removeWidget, after which indexOf would give -1. The bar keeps its parent,
        // so placeBar can still use the parent's coordinates.
        m_layoutIndex = m_layout->indexOf(m_bar);
        m_layout->removeWidget(m_bar);
        // Over the picture it needs a background of its own.
        m_bar->setAutoFillBackground(true);
        m_window = m_bar->window()->windowHandle();
        if (m_window)
            m_window->installEventFilter(this);
        // Entered with the mouse or the keyboard: either way the bar shows how to come back.
        showBar();
    } else {
        m_hideTimer->stop();
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = nullptr;
        m_bar->setAutoFillBackground(false);
        m_layout->insertWidget(m_layoutIndex < 0 ? m_layout->count() : m_layoutIndex, m_bar);
        setBarShown(true);
    }
}

bool TRVFullScreenControls::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        if (m_fullScreen)
            placeBar();
    } else if (watched == m_window && m_fullScreen && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QPoint global = move->globalPosition().toPoint();
        // A window system may repeat the last position without a move.
        if (global != m_lastMouse || !m_bar->isVisible()) {
            m_lastMouse = global;
            showBar();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TRVFullScreenControls::showBar()
{
    setBarShown(true);
    m_hideTimer->start();
}

void TRVFullScreenControls::hideBarIfResting()
{
    if (!m_fullScreen)
        return;
    // The mouse resting on the bar (over its buttons) keeps it.
    if (m_bar->isVisible() && m_bar->rect().contains(m_bar->mapFromGlobal(m_lastMouse))) {
        // The timer fires once per start, so the wait is begun again to look at the mouse later.
        m_hideTimer->start();
        return;
    }
    setBarShown(false);
}

void TRVFullScreenControls::setBarShown(bool shown)
{
    if (m_fullScreen && shown)
        placeBar();
    // Asks for the bar's own state, not whether it is on screen: isVisible() is also false while
    // the window is hidden.
    if (shown == m_bar->isVisibleTo(m_bar->parentWidget()))
        return;
    m_bar->setVisible(shown);
    if (shown)
        m_bar->raise();
    emit barShownChanged(shown);
}

void TRVFullScreenControls::placeBar()
{
    QWidget *parent = m_bar->parentWidget();
    const QRect video(m_video->mapTo(parent, QPoint(0, 0)), m_video->size());
    const int height = m_bar->minimumHeight() > 0 ? m_bar->minimumHeight() : m_bar->sizeHint().height();
    // QRect::bottom() is top + height - 1, hence the + 1. A video at top 0 and 1080 high with a
    // bar of 40 gives 1079 + 1 - 40 = 1040, so the bar covers 1040 to 1079.
    m_bar->setGeometry(video.left(), video.bottom() + 1 - height, video.width(), height);
    m_bar->raise();
}
