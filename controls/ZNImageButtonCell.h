#pragma once

#include <QRectF>
#include <QStringList>

class QPainter;

// Draws an info button's bezel as a horizontal three-part image.
class ZNImageButtonCell
{
public:
    // Names of the left, centre and right images for a state.
    static QStringList bezelImageNames(bool stateOn, bool highlighted);
    static void drawBezel(QPainter &painter, const QRectF &frame, bool stateOn, bool highlighted);
};
