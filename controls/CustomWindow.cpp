/*
 * Runs a frameless window that does its own moving, resizing, shadow and full screen. The window's
 * geometry includes the shadow margin, so code that places the content converts between the two
 * frames with shadowMargins(). Those margins depend on the shadow flag and the full-screen flag,
 * and a change of either must be followed by updateShadowMargins(), which refreshes the layout
 * margins, the input area and the grips. Eight child grips take presses at the content's edges,
 * while presses that reach the window itself drag it.
 */
#include "CustomWindow.h"

#include "ScreenExtension.h"
#include "WindowShadow.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

// One edge or corner of the window: its cursor says it resizes, a press hands the resize to the
// window manager, or (where it cannot take it) resizes the window by the drag itself.
class CustomWindowResizeGrip : public QWidget
{
public:
    CustomWindowResizeGrip(Qt::Edges edges, CustomWindow *window)
        : QWidget(window)
        , m_edges(edges)
    {
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        // A corner has one edge of each direction. Top-left and bottom-right lie on the falling
        // diagonal and take the "\" cursor, the other two the "/" one.
        if (horizontal && vertical) {
            const bool falling
                = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else {
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        }
        setFocusPolicy(Qt::NoFocus);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        event->accept();
        QWindow *handle = window()->windowHandle();
        // Without a native window, or when the platform refuses the resize, the grip follows the
        // mouse itself. The press point and starting frame are what mouseMoveEvent then works
        // from.
        m_manual = !(handle && handle->startSystemResize(m_edges));
        m_pressGlobal = event->globalPosition().toPoint();
        m_startFrame = window()->geometry();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_manual || !(event->buttons() & Qt::LeftButton))
            return;
        event->accept();
        // Measured from the press and applied to the starting frame, not to the current one, so
        // steps do not add up and the edge meets the pointer again after being held at the minimum
        // size.
        const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
        QWidget *w = window();
        const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
        QRect frame = m_startFrame;
        // QRect::right() is left + width - 1, hence the ones here. With a frame from 100 to 499
        // and a least width of 300, the left edge stops at 499 + 1 - 300 = 200, and the right edge
        // stays where it was. The other three edges follow the same pattern.
        if (m_edges & Qt::LeftEdge)
            frame.setLeft(std::min(frame.left() + delta.x(), frame.right() + 1 - least.width()));
        if (m_edges & Qt::RightEdge)
            frame.setRight(std::max(frame.right() + delta.x(), frame.left() - 1 + least.width()));
        if (m_edges & Qt::TopEdge)
            frame.setTop(std::min(frame.top() + delta.y(), frame.bottom() + 1 - least.height()));
        if (m_edges & Qt::BottomEdge)
            frame.setBottom(std::max(frame.bottom() + delta.y(), frame.top() - 1 + least.height()));
        w->setGeometry(frame);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_manual = false;
        event->accept();
    }

private:
    Qt::Edges m_edges;
    bool m_manual = false;
    QPoint m_pressGlobal;
    QRect m_startFrame;
};

CustomWindow::CustomWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The shadow starts out shown only where translucency is composed; otherwise the margins are
    // empty and the content fills the window.
    m_shadowShown = WindowShadow::translucencyComposed();
    for (const Qt::Edges edges : { Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
             Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
             Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge })
        m_resizeGrips << new CustomWindowResizeGrip(edges, this);
    // Comes after the grips are made, because it also places them.
    updateShadowMargins();
}

// Over the content's edges and above everything in it; none in full screen.
void CustomWindow::placeResizeGrips()
{
    const QRect content = rect().marginsRemoved(shadowMargins());
    const int b = kResizeBorder;
    const int corner = 2 * b; // a little easier to hit than the edges
    for (CustomWindowResizeGrip *grip : std::as_const(m_resizeGrips)) {
        const Qt::Edges e = grip->edges();
        const bool horizontal = e & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = e & (Qt::TopEdge | Qt::BottomEdge);
        // Edge strips leave the corners free. With a border of 5 and content 800 wide, corners are
        // 10 by 10 and the top strip is 780 by 5, starting 10 from the left.
        const int w = horizontal ? (vertical ? corner : b) : content.width() - 2 * corner;
        const int h = vertical ? (horizontal ? corner : b) : content.height() - 2 * corner;
        const int x = (e & Qt::LeftEdge) ? content.left()
            : (e & Qt::RightEdge)        ? content.right() + 1 - w
                                         : content.left() + corner;
        const int y = (e & Qt::TopEdge) ? content.top()
            : (e & Qt::BottomEdge)      ? content.bottom() + 1 - h
                                        : content.top() + corner;
        grip->setGeometry(x, y, w, h);
        grip->setVisible(!m_isFullScreen);
        grip->raise();
    }
}

QMargins CustomWindow::shadowMargins() const
{
    return m_shadowShown && !m_isFullScreen ? WindowShadow::margins() : QMargins();
}

void CustomWindow::setShadowShown(bool shown)
{
    if (shown == m_shadowShown)
        return;
    // Read before the flag changes, since contentFrame() depends on the margins in force. Setting
    // it again afterwards grows or shrinks the window around content that stays in place on the
    // screen.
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
    placeResizeGrips();
    update();
}

// Content added later (the central widget among it) stays below the edges.
void CustomWindow::childEvent(QChildEvent *event)
{
    QMainWindow::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        for (CustomWindowResizeGrip *grip : std::as_const(m_resizeGrips))
            grip->raise();
    }
}

void CustomWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The input area and the grips are computed from rect(), so each new size needs them again;
    // the margins themselves do not change here.
    WindowShadow::setInputArea(this, rect().marginsRemoved(shadowMargins()));
    placeResizeGrips();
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
    // Only the top is limited. With the available area starting at 25 and a margin of 20, a
    // proposed y of 0 becomes 5, which puts the content's top edge at exactly 25.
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
    // move() takes the window's corner, so the margin is taken off the centred content's corner.
    const QPoint origin = content.topLeft() - QPoint(margins.left(), margins.top());
    move(constrainedOrigin(origin, target->availableGeometry(), margins.top()));
}

void CustomWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show centres the window; later ones leave it where the user put it. A first
    // show in full screen uses up this one chance as well.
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
    // Kept in window coordinates for the whole drag, as the point of the window that should stay
    // under the pointer.
    m_initialLocation = event->position();
    m_dragging = true;
    event->accept();
}

void CustomWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A move without the left button held ends the drag, which is how a release is noticed.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton) || m_isFullScreen) {
        m_dragging = false;
        QMainWindow::mouseMoveEvent(event);
        return;
    }
    // The window moves along with the pointer, so this is just the distance still to go, and it is
    // added to the current position rather than to the one at the press.
    const QPointF delta = event->position() - m_initialLocation;
    const QPoint proposed = pos() + delta.toPoint();
    QScreen *mainScreen = QGuiApplication::primaryScreen();
    move(mainScreen ? constrainedOrigin(proposed, mainScreen->availableGeometry(), shadowMargins().top())
                    : proposed);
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
    // Must come before the geometry changes below. A frame that already has a size is kept, so the
    // current geometry is used only when none was set.
    if (m_initialFrame.width() == 0 || m_initialFrame.height() == 0)
        m_initialFrame = geometry();
    // The flag is set before the margins are updated, because shadowMargins() reads it to drop the
    // shadow.
    m_isFullScreen = true;
    updateShadowMargins();
    QScreen *target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (target) {
        setGeometry(target->geometry());
        ScreenExtension::setFullscreenPresentationOptions(target);
    }
    // Reads the options set just above, so it has to follow them.
    applyPresentationOptions();
    emit isFullScreenChanged(true);
}

void CustomWindow::leaveFullscreen()
{
    if (!m_isFullScreen)
        return;
    m_isFullScreen = false;
    updateShadowMargins();
    ScreenExtension::setNonFullscreenPresentationOptions(
        screen() ? screen() : QGuiApplication::primaryScreen());
    applyPresentationOptions();
    // Done last, once the margins are back and the full-screen state has been taken off, so the
    // frame is applied to an ordinary window.
    setGeometry(m_initialFrame);
    emit isFullScreenChanged(false);
}

void CustomWindow::applyPresentationOptions()
{
    // Desktop panels hide for a window in the window manager's full-screen state.
    const bool hidePanels = ScreenExtension::presentationOptions() != ScreenExtension::PresentationOptions();
    // Just the full-screen bit is changed; other states, such as maximized, are carried over. A
    // hidden window's state is left alone.
    const Qt::WindowStates state = windowState();
    const Qt::WindowStates wanted
        = hidePanels ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen);
    if (wanted != state && isVisible())
        setWindowState(wanted);
}
