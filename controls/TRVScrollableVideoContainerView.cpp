/*
 * Passes Qt's enter and leave events on as signals, after the base class has handled them, so an
 * owner needs no subclass.
 */
#include "TRVScrollableVideoContainerView.h"

#include <QEnterEvent>

TRVScrollableVideoContainerView::TRVScrollableVideoContainerView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void TRVScrollableVideoContainerView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit mouseEntered();
}

void TRVScrollableVideoContainerView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit mouseExited();
}
