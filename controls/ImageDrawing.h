#pragma once

#include <QPixmap>
#include <QRectF>

class QPainter;

// A horizontal three-part image: caps at their own width, the centre stretched between them,
// all stretched to the frame's height.
void drawThreePartImage(
    QPainter &painter, const QRectF &frame, const QPixmap &left, const QPixmap &center, const QPixmap &right);

struct NinePartImages
{
    QPixmap topLeft, topRight, bottomLeft, bottomRight;
    QPixmap leftEdge, rightEdge, topEdge, bottomEdge;
    QPixmap center;
};

// A nine-part image: corners at their own size, edges and centre stretched between them.
void drawNinePartImage(QPainter &painter, const QRectF &frame, const NinePartImages &images);
