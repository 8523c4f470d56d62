/*
 * Lets the group box paint itself, then covers the repainted area with one opaque colour, frame
 * and title included.
 */
#include "CustomBackgroundBox.h"

#include <QPaintEvent>
#include <QPainter>

CustomBackgroundBox::CustomBackgroundBox(QWidget *parent)
    : QGroupBox(parent)
{ }

QColor CustomBackgroundBox::fillColor()
{
    return QColor::fromRgbF(0.416f, 0.373f, 0.357f, 1.0f);
}

void CustomBackgroundBox::paintEvent(QPaintEvent *event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(event->rect(), fillColor());
}
