/*
 * Builds a row of tool buttons in an exclusive button group, where a button's group id is its
 * segment index. Resizing adds and removes at the end, which keeps the ids running from 0 without
 * gaps. Clicks and setSelectedSegment both update m_selected, which is compared first so that an
 * unchanged selection emits nothing.
 */
#include "SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_group(new QButtonGroup(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group->setExclusive(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // buttonClicked isn't emitted by setChecked, so a selection made in code doesn't come back
    // through this slot.
    connect(m_group, &QButtonGroup::buttonClicked, this, &SegmentedControl::onButtonClicked);
}

int SegmentedControl::segmentCount() const
{
    return m_group->buttons().size();
}

void SegmentedControl::setSegmentCount(int count)
{
    count = qMax(0, count);
    while (segmentCount() < count) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The count is read before the button joins the group, so the first gets id 0 and the next
        // id 1.
        m_group->addButton(button, segmentCount());
        m_layout->addWidget(button);
    }
    while (segmentCount() > count) {
        QAbstractButton *button = m_group->button(segmentCount() - 1);
        // The button leaves the group before deletion, so the loop's count drops at once.
        m_group->removeButton(button);
        delete button;
    }
    updateSegmentPositions();
    // Comes last, so listeners see the finished row. Shrinking from 3 to 2 with segment 2 selected
    // clears the selection; with -1 nothing is emitted.
    if (m_selected >= count) {
        m_selected = -1;
        emit selectedSegmentChanged(-1);
    }
}

QString SegmentedControl::labelForSegment(int segment) const
{
    QAbstractButton *button = buttonForSegment(segment);
    return button ? button->text() : QString();
}

void SegmentedControl::setLabel(const QString &label, int segment)
{
    // A segment out of range is ignored.
    if (QAbstractButton *button = buttonForSegment(segment))
        button->setText(label);
}

int SegmentedControl::selectedSegment() const
{
    return m_selected;
}

void SegmentedControl::setSelectedSegment(int segment)
{
    // Any index out of range means no selection.
    if (segment < 0 || segment >= segmentCount())
        segment = -1;
    if (segment == m_selected)
        return;
    if (segment < 0) {
        // An exclusive group cannot uncheck its last button directly.
        m_group->setExclusive(false);
        if (QAbstractButton *checked = m_group->checkedButton())
            checked->setChecked(false);
        // Exclusivity must return, or later clicks could leave several segments checked.
        m_group->setExclusive(true);
    } else {
        m_group->button(segment)->setChecked(true);
    }
    m_selected = segment;
    emit selectedSegmentChanged(segment);
}

QAbstractButton *SegmentedControl::buttonForSegment(int segment) const
{
    return m_group->button(segment);
}

void SegmentedControl::onButtonClicked(QAbstractButton *button)
{
    const int segment = m_group->id(button);
    // Clicking the selected segment leaves it checked in an exclusive group, so there is no change
    // to report.
    if (segment == m_selected)
        return;
    m_selected = segment;
    emit selectedSegmentChanged(segment);
}

void SegmentedControl::updateSegmentPositions()
{
    // Lets style sheets round only the outer ends of the row.
    const int count = segmentCount();
    // All positions are set again after a resize, because growing from 2 to 3 turns the old "last"
    // into "middle".
    for (int i = 0; i < count; ++i) {
        const char *position = count == 1 ? "only" : i == 0 ? "first" : i == count - 1 ? "last" : "middle";
        m_group->button(i)->setProperty("segmentPosition", QLatin1String(position));
    }
}
