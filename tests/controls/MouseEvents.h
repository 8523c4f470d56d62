/*
 * Sends left-button presses, drags and releases straight to a widget, delivered before each call
 * returns.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Mouse events at fractional positions, which QTest's integer points cannot express.
namespace mouse {

inline void send(QWidget *widget, QEvent::Type type, const QPointF &local, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget *w, const QPointF &p)
{
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}

inline void drag(QWidget *w, const QPointF &p)
{
    // A move is caused by no button; the held one appears only in the button state.
    send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}

inline void release(QWidget *w, const QPointF &p)
{
    // The state is already empty, since the released button no longer counts as held.
    send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

} // namespace mouse
