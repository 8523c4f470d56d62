#include "CustomWindow.h"

#include "ScreenExtension.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

CustomWindow::CustomWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CustomWindow::setInitialFrame(const QRect &frame)
{
    m_initialFrame = frame;
}

QPoint CustomWindow::constrainedOrigin(const QPoint &proposed, const QRect &availableGeometry)
{
    QPoint origin = proposed;
    if (origin.y() < availableGeometry.top())
        origin.setY(availableGeometry.top());
    return origin;
}

void CustomWindow::centerOnScreen()
{
    QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    QRect frame = geometry();
    frame.moveCenter(target->availableGeometry().center());
    move(constrainedOrigin(frame.topLeft(), target->availableGeometry()));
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
    move(mainScreen ? constrainedOrigin(proposed, mainScreen->availableGeometry()) : proposed);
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
    m_isFullScreen = true;
    if (m_initialFrame.width() == 0 || m_initialFrame.height() == 0)
        m_initialFrame = geometry();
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
