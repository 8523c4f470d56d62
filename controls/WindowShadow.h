#pragma once

#include <QMargins>
#include <QRect>

class QPainter;
class QWidget;

// The soft shadow a borderless window draws around itself: the desktop draws none for a window
// without a frame, so the window keeps a transparent margin and paints the shadow there.
namespace WindowShadow {

// Room around the content for the shadow; more below than above, as if lit from above.
QMargins margins();

// Whether the desktop composes translucent windows (a Wayland compositor, or a compositing manager
// on X11). Without one the margin would show as a black frame, so no shadow is drawn.
bool translucencyComposed();

// Paints the shadow of the opaque content rectangle into the area around it.
void paint(QPainter &painter, const QRect &content);

// Lets clicks on the shadow reach whatever lies below it, where the platform allows it (X11).
void setInputArea(QWidget *window, const QRect &content);

} // namespace WindowShadow
