/*
 * Paints a nine-part background over the whole widget, then a logo on top. Both setters replace
 * stored pixmaps and schedule a repaint; without a logo only the background is drawn.
 */
#include "ZNVideoBackgroundImageView.h"

#include "ResourceImages.h"
#include "TRVTexts.h"

#include <QPainter>

ZNVideoBackgroundImageView::ZNVideoBackgroundImageView(QWidget *parent)
    : QWidget(parent)
{ }

void ZNVideoBackgroundImageView::setBackgroundNineImageName(const QString &base)
{
    const auto part = [&base](const char *suffix) { return imageNamed(base + QLatin1String(suffix)); };
    m_images.topLeft = part("_top_left_corner");
    m_images.topRight = part("_top_right_corner");
    m_images.bottomLeft = part("_bottom_left_corner");
    m_images.bottomRight = part("_bottom_right_corner");
    m_images.leftEdge = part("_left_edge_fill");
    m_images.rightEdge = part("_right_edge_fill");
    m_images.topEdge = part("_top_edge_fill");
    m_images.bottomEdge = part("_bottom_edge_fill");
    m_images.center = part("_center_fill");
    update();
}

void ZNVideoBackgroundImageView::setLogoImage(const QPixmap &image)
{
    m_centerLogoImage = image;
    update();
}

void ZNVideoBackgroundImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawNinePartImage(painter, QRectF(rect()), m_images);
    if (m_centerLogoImage.isNull())
        return;
    // The logo keeps its own size and is not scaled to the widget: 50x20 in a 200x100 view lands
    // at (75, 40). A logo larger than the view gets a negative offset and is cut evenly on both
    // sides.
    const QSizeF logoSize = m_centerLogoImage.deviceIndependentSize();
    const QRectF target(
        QPointF(width() / 2.0 - logoSize.width() / 2.0, height() / 2.0 - logoSize.height() / 2.0), logoSize);
    // The source rectangle is in image pixels, the target in device-independent units, so
    // high-density logos are drawn whole.
    painter.drawPixmap(target, m_centerLogoImage, QRectF(m_centerLogoImage.rect()));
}
