/*
 * Holds three pixmaps and paints them across the whole widget. Both ways of setting them end in
 * setImagesLeft(), which stores them and schedules the repaint.
 */
#include "ZNThreePartImageView.h"

#include "ImageDrawing.h"
#include "ResourceImages.h"
#include "TRVTexts.h"

#include <QPainter>

ZNThreePartImageView::ZNThreePartImageView(QWidget *parent)
    : QWidget(parent)
{ }

void ZNThreePartImageView::setImagesLeft(const QPixmap &left, const QPixmap &middle, const QPixmap &right)
{
    left_img = left;
    middle_img = middle;
    right_img = right;
    update();
}

void ZNThreePartImageView::setImagesNamed(const QString &base)
{
    QPixmap middle = imageNamed(base + QStringLiteral("_middle"));
    // Each fallback runs only while the middle is still null, so "_middle" wins over "_center",
    // and the bare name comes last.
    if (middle.isNull())
        middle = imageNamed(base + QStringLiteral("_center"));
    if (middle.isNull())
        middle = imageNamed(base);
    setImagesLeft(
        imageNamed(base + QStringLiteral("_left")), middle, imageNamed(base + QStringLiteral("_right")));
}

void ZNThreePartImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawThreePartImage(painter, QRectF(rect()), left_img, middle_img, right_img);
}
