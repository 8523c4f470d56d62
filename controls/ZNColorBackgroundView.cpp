/*
 * Fills whatever rectangle a paint event asks for with one stored colour; the setter's update() is
 * what makes a new colour appear.
 */
#include "ZNColorBackgroundView.h"

#include <QPaintEvent>
#include <QPainter>

ZNColorBackgroundView::ZNColorBackgroundView(QWidget *parent)
    : QWidget(parent)
{ }

void ZNColorBackgroundView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ZNColorBackgroundView::paintEvent(QPaintEvent *event)
{
    if (m_backgroundColor.isValid()) {
        QPainter painter(this);
        painter.fillRect(event->rect(), m_backgroundColor);
    }
    QWidget::paintEvent(event);
}
