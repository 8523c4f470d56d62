/*
 * Chooses three bezel pieces from the button's state and draws them across a frame. The plain set
 * needs a button that is on and not highlighted; the other three combinations use the pressed set.
 */
#include "ZNImageButtonCell.h"

#include "ImageDrawing.h"
#include "ResourceImages.h"
#include "TRVTexts.h"

QStringList ZNImageButtonCell::bezelImageNames(bool stateOn, bool highlighted)
{
    if (stateOn && !highlighted) {
        return { QStringLiteral("bg_bt_info_left"), QStringLiteral("bg_bt_info_center"),
            QStringLiteral("bg_bt_info_right") };
    }
    return { QStringLiteral("bg_bt_info_left_pressed"), QStringLiteral("bg_bt_info_center_pressed"),
        QStringLiteral("bg_bt_info_right_pressed") };
}

void ZNImageButtonCell::drawBezel(QPainter &painter, const QRectF &frame, bool stateOn, bool highlighted)
{
    // Order matters: left, centre, right, as the indices below expect.
    const QStringList names = bezelImageNames(stateOn, highlighted);
    drawThreePartImage(
        painter, frame, imageNamed(names.at(0)), imageNamed(names.at(1)), imageNamed(names.at(2)));
}
