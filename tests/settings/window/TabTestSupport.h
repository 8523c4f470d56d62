#pragma once

#include "SegmentedControl.h"
#include "SettingRecord.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace tabtest {

inline _FILEDATA defaultRecord()
{
    _FILEDATA record;
    fillDefaultSettings(record);
    return record;
}

// A named control of a tab's view; fails the test when the view has none.
template <typename T> T *control(QWidget *tab, const char *name)
{
    T *found = tab->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks a segment as the user does.
inline void clickSegment(SegmentedControl *control, int segment)
{
    QAbstractButton *button = control->buttonForSegment(segment);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the box of a check box or radio button, which may be narrower than the widget.
inline void clickIndicator(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = button->inherits("QRadioButton");
    const QRect box = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, box.center());
}

// Mouse events at fractional positions, which QTest's integer points cannot express.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &local, Qt::MouseButton button,
    Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void drag(QWidget *widget, const QPointF &from, const QPointF &to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace tabtest
