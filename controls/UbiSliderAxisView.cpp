/*
 * Paints a row of one-pixel-wide ticks in the palette's text colour; the geometry is a static
 * function of the size alone, so it can be computed without a widget.
 */
#include "UbiSliderAxisView.h"

#include <QPainter>

UbiSliderAxisView::UbiSliderAxisView(QWidget *parent)
    : QWidget(parent)
{ }

bool UbiSliderAxisView::isMajorTick(int index)
{
    return index == 0 || index == 10 || index == kTickCount - 1;
}

QVector<QRectF> UbiSliderAxisView::tickRects(const QSizeF &size)
{
    QVector<QRectF> ticks;
    const qreal step = (size.width() + 32.0) / kTickCount;
    for (int i = 0; i < kTickCount; ++i) {
        // Bottom offsets are measured up from the lower edge.
        const qreal bottom = isMajorTick(i) ? 3.0 : 5.0;
        const qreal height = isMajorTick(i) ? 8.0 : 5.0;
        // Rectangles grow downwards from their top: at height 20 a major tick spans 9 to 17 and a
        // minor one 10 to 15.
        ticks.append(QRectF(i * step + 8.0, size.height() - bottom - height, 1.0, height));
    }
    return ticks;
}

void UbiSliderAxisView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = palette().color(QPalette::WindowText);
    const QVector<QRectF> ticks = tickRects(size());
    for (const QRectF &tick : ticks)
        painter.fillRect(tick, color);
}
