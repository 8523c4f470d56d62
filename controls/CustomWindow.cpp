#include "CustomWindow.h"

#include "ScreenExtension.h"
#include "WindowShadow.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

CustomWindow::CustomWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_shadowShown = WindowShadow::translucencyComposed();
    updateShadowMargins();
}

QMargins CustomWindow::shadowMargins() const
{
    return m_shadowShown && !m_isFullScreen ? WindowShadow::margins() : QMargins();
}

void CustomWindow::setShadowShown(bool shown)
{
    if (shown == m_shadowShown)
        return;
    const QRect content = contentFrame();
    m_shadowShown = shown;
    updateShadowMargins();
    if (!m_isFullScreen)
        setContentFrame(content);
}

void CustomWindow::updateShadowMargins()
{
    setContentsMargins(shadowMargins());
    WindowShadow::setInputArea(this, rect().marginsRemoved(shadowMargins()));
    update();
}

void CustomWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    WindowShadow::setInputArea(this, rect().marginsRemoved(shadowMargins()));
}

// The window is translucent only for its shadow: the content is filled with the window colour, or
// a composing desktop would show through every box of it.
void CustomWindow::paintEvent(QPaintEvent *event)
{
    const QRect content = rect().marginsRemoved(shadowMargins());
    QPainter painter(this);
    painter.setClipRect(event->rect());
    if (!shadowMargins().isNull())
        WindowShadow::paint(painter, content);
    painter.fillRect(content, palette().window());
}

void CustomWindow::setInitialFrame(const QRect &frame)
{
    m_initialFrame = frame;
}

QPoint CustomWindow::constrainedOrigin(const QPoint &proposed, const QRect &availableGeometry, int topMargin)
{
    QPoint origin = proposed;
    if (origin.y() + topMargin < availableGeometry.top())
        origin.setY(availableGeometry.top() - topMargin);
    return origin;
}

void CustomWindow::centerOnScreen()
{
    QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    const QMargins margins = shadowMargins();
    QRect content = contentFrame();
    content.moveCenter(target->availableGeometry().center());
    const QPoint origin = content.topLeft() - QPoint(margins.left(), margins.top());
    move(constrainedOrigin(origin, target->availableGeometry(), margins.top()));
}

void CustomWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_centered) {
        m_centered = true;
        if (!m_isFullScreen)
            centerOnScreen();
    }
}

void CustomWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_isFullScreen) {
        QMainWindow::mousePressEvent(event);
        return;
    }
    m_initialLocation = event->position();
    m_dragging = true;
    event->accept();
}

void CustomWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || m_isFullScreen) {
        m_dragging = false;
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->position() - m_initialLocation;
    const QPoint proposed = pos() + delta.toPoint();
    QScreen *mainScreen = QGuiApplication::primaryScreen();
    move(mainScreen ? constrainedOrigin(proposed, mainScreen->availableGeometry(), shadowMargins().top()) : proposed);
    event->accept();
}

void CustomWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_isFullScreen) {
        leaveFullscreen();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void CustomWindow::enterFullscreen()
{
    if (m_isFullScreen)
        return;
    if (m_initialFrame.width() == 0 || m_initialFrame.height() == 0)
        m_initialFrame = geometry();
    m_isFullScreen = true;
    updateShadowMargins();
    QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (target) {
        setGeometry(target->geometry());
        ScreenExtension::setFullscreenPresentationOptions(target);
    }
    applyPresentationOptions();
    emit isFullScreenChanged(true);
}

void CustomWindow::leaveFullscreen()
{
    if (!m_isFullScreen)
        return;
    m_isFullScreen = false;
    updateShadowMargins();
    ScreenExtension::setNonFullscreenPresentationOptions(screen() ? screen() : QGuiApplication::primaryScreen());
    applyPresentationOptions();
    setGeometry(m_initialFrame);
    emit isFullScreenChanged(false);
}

void CustomWindow::applyPresentationOptions()
{
    // Desktop panels hide for a window in the window manager's full-screen state.
    const bool hidePanels = ScreenExtension::presentationOptions() != ScreenExtension::PresentationOptions();
    const Qt::WindowStates state = windowState();
    const Qt::WindowStates wanted = hidePanels ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen);
    if (wanted != state && isVisible())
        setWindowState(wanted);
}
