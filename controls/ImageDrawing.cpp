/*
 * Paints frames assembled from separate pixmaps by splitting the target rectangle into strips or a
 * grid and passing each cell to one helper that scales a whole pixmap into it. Cell sizes come
 * from the outer pieces, measured in logical units, and the middle takes what is left. Nothing is
 * kept between calls.
 */
#include "ImageDrawing.h"

#include <QPainter>

namespace {

void drawStretched(QPainter &painter, const QRectF &target, const QPixmap &image)
{
    // A missing piece or a cell squeezed to nothing is skipped, so callers needn't check either.
    if (image.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    // The source rectangle is in the pixmap's own pixels, so the whole image is used at any device
    // pixel ratio.
    painter.drawPixmap(target, image, QRectF(image.rect()));
}

// Pixels divided by the ratio: 40 pixels at ratio 2 occupy 20 units.
qreal logicalWidth(const QPixmap &image)
{
    return image.isNull() ? 0.0 : image.width() / image.devicePixelRatio();
}

qreal logicalHeight(const QPixmap &image)
{
    return image.isNull() ? 0.0 : image.height() / image.devicePixelRatio();
}

} // namespace

void drawThreePartImage(
    QPainter &painter, const QRectF &frame, const QPixmap &left, const QPixmap &center, const QPixmap &right)
{
    const qreal leftWidth = qMin(logicalWidth(left), frame.width());
    // The left cap takes its room first: with 20-unit caps in a frame 30 wide, the right one is
    // squeezed to 10 and the centre gets 0.
    const qreal rightWidth = qMin(logicalWidth(right), frame.width() - leftWidth);
    drawStretched(painter, QRectF(frame.left(), frame.top(), leftWidth, frame.height()), left);
    drawStretched(painter,
        QRectF(frame.left() + leftWidth, frame.top(), frame.width() - leftWidth - rightWidth, frame.height()),
        center);
    drawStretched(
        painter, QRectF(frame.right() - rightWidth, frame.top(), rightWidth, frame.height()), right);
}

void drawNinePartImage(QPainter &painter, const QRectF &frame, const NinePartImages &images)
{
    // The larger corner sets each border, so edges and centre overlap neither corner on that side.
    const qreal leftWidth = qMax(logicalWidth(images.topLeft), logicalWidth(images.bottomLeft));
    const qreal rightWidth = qMax(logicalWidth(images.topRight), logicalWidth(images.bottomRight));
    const qreal topHeight = qMax(logicalHeight(images.topLeft), logicalHeight(images.topRight));
    const qreal bottomHeight = qMax(logicalHeight(images.bottomLeft), logicalHeight(images.bottomRight));

    const qreal x0 = frame.left(), x1 = x0 + leftWidth, x3 = frame.right(), x2 = x3 - rightWidth;
    const qreal y0 = frame.top(), y1 = y0 + topHeight, y3 = frame.bottom(), y2 = y3 - bottomHeight;

    // If the borders exceed the frame, x2 - x1 or y2 - y1 turns negative and those cells are
    // skipped, while the corners keep their full size.
    drawStretched(painter, QRectF(x1, y1, x2 - x1, y2 - y1), images.center);
    drawStretched(painter, QRectF(x1, y0, x2 - x1, topHeight), images.topEdge);
    drawStretched(painter, QRectF(x1, y2, x2 - x1, bottomHeight), images.bottomEdge);
    drawStretched(painter, QRectF(x0, y1, leftWidth, y2 - y1), images.leftEdge);
    drawStretched(painter, QRectF(x2, y1, rightWidth, y2 - y1), images.rightEdge);
    drawStretched(
        painter, QRectF(x0, y0, logicalWidth(images.topLeft), logicalHeight(images.topLeft)), images.topLeft);
    drawStretched(painter,
        QRectF(x3 - logicalWidth(images.topRight), y0, logicalWidth(images.topRight),
            logicalHeight(images.topRight)),
        images.topRight);
    drawStretched(painter,
        QRectF(x0, y3 - logicalHeight(images.bottomLeft), logicalWidth(images.bottomLeft),
            logicalHeight(images.bottomLeft)),
        images.bottomLeft);
    drawStretched(painter,
        QRectF(x3 - logicalWidth(images.bottomRight), y3 - logicalHeight(images.bottomRight),
            logicalWidth(images.bottomRight), logicalHeight(images.bottomRight)),
        images.bottomRight);
}
