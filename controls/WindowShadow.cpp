/*
 * Paints a soft black shadow around a window's content from one filled rectangle, four linear edge
 * gradients and four radial corner gradients. The same constants feed margins() and paint(), so
 * the room a window reserves matches what the shadow covers. The other two functions deal with the
 * windowing platform: one finds out whether translucency is blended, the other limits mouse input
 * to the content.
 */
#include "WindowShadow.h"

#include <QColor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QWidget>

// Xlib's macros (None, Bool, Status...) clash with Qt's names, so it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace WindowShadow {

namespace {

constexpr int kBlur = 14; // how far the shadow fades out
constexpr int kDrop = 4; // how far it falls below the window
constexpr int kAlpha = 120; // its darkness next to the window

// Roughly a Gaussian fall-off from the edge of the shadow's core outwards.
void setFallOff(QGradient &gradient)
{
    // With kAlpha at 120 the stops have alpha 120, 60, 16 and 0.
    gradient.setColorAt(0.0, QColor(0, 0, 0, kAlpha));
    gradient.setColorAt(0.3, QColor(0, 0, 0, kAlpha * 50 / 100));
    gradient.setColorAt(0.65, QColor(0, 0, 0, kAlpha * 14 / 100));
    gradient.setColorAt(1.0, QColor(0, 0, 0, 0));
}

Display *x11Display()
{
    // Null when there is no application object or it does not run on X11; callers have to check.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

QMargins margins()
{
    // Gives 14 at the sides, 10 above and 18 below, since the drop moves the whole shadow down by
    // 4.
    return QMargins(kBlur, kBlur - kDrop, kBlur, kBlur + kDrop);
}

bool translucencyComposed()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform != QLatin1String("xcb"))
        return false;
    Display *display = x11Display();
    if (!display)
        return false;
    // A compositing manager owns this selection for as long as it runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    // The name ends in the screen number, as in _NET_WM_CM_S0 for screen 0.
    const Atom selection = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, selection) != 0;
}

void paint(QPainter &painter, const QRect &content)
{
    // QRectF's right and bottom are the true edges, while QRect's lie one pixel short of them.
    const QRectF core = QRectF(content).translated(0, kDrop);
    const qreal l = core.left(), t = core.top(), r = core.right(), b = core.bottom(), w = core.width(),
                h = core.height();
    painter.save();
    // Keeps the content itself untouched: the core fill below covers nearly all of it and would
    // darken it.
    painter.setClipRegion(
        QRegion(core.adjusted(-kBlur, -kBlur, kBlur, kBlur).toAlignedRect()).subtracted(content));
    painter.setPen(Qt::NoPen);
    painter.fillRect(core, QColor(0, 0, 0, kAlpha));
    // The colour changes only along the line between the two points, so the coordinate they share
    // can be 0.
    const auto edge = [&](QPointF from, QPointF to, const QRectF &area) {
        QLinearGradient gradient(from, to);
        setFallOff(gradient);
        painter.fillRect(area, gradient);
    };
    edge({ 0, t }, { 0, t - kBlur }, QRectF(l, t - kBlur, w, kBlur));
    edge({ 0, b }, { 0, b + kBlur }, QRectF(l, b, w, kBlur));
    edge({ l, 0 }, { l - kBlur, 0 }, QRectF(l - kBlur, t, kBlur, h));
    edge({ r, 0 }, { r + kBlur, 0 }, QRectF(r, t, kBlur, h));
    // Centred on the core's corner with the same radius and stops as the edges, so the shades meet
    // without a seam.
    const auto corner = [&](QPointF centre, QPointF areaOrigin) {
        QRadialGradient gradient(centre, kBlur);
        setFallOff(gradient);
        painter.fillRect(QRectF(areaOrigin, QSizeF(kBlur, kBlur)), gradient);
    };
    corner({ l, t }, { l - kBlur, t - kBlur });
    corner({ r, t }, { r, t - kBlur });
    corner({ l, b }, { l - kBlur, b });
    corner({ r, b }, { r, b });
    painter.restore();
}

void setInputArea(QWidget *window, const QRect &content)
{
    // Asking for winId() would create the native window, so one that does not exist yet is left
    // alone.
    if (QGuiApplication::platformName() != QLatin1String("xcb")
        || !window->testAttribute(Qt::WA_WState_Created))
        return;
    Display *display = x11Display();
    if (!display)
        return;
    XRectangle area { short(content.x()), short(content.y()), ushort(content.width()),
        ushort(content.height()) };
    // ShapeSet replaces the earlier input region, so this has to be called again whenever the
    // content rectangle changes.
    XShapeCombineRectangles(display, Window(window->winId()), ShapeInput, 0, 0, &area, 1, ShapeSet, Unsorted);
    XFlush(display);
}

} // namespace WindowShadow
