/*
 * Fills choice controls from text lists; the segment count is set first, so each index exists when
 * it gets its label.
 */
#include "ControlHelpers.h"

#include "SegmentedControl.h"

#include <QComboBox>

void setSegmentLabels(SegmentedControl *control, const QStringList &labels)
{
    control->setSegmentCount(int(labels.size()));
    for (int i = 0; i < labels.size(); ++i)
        control->setLabel(labels.at(i), i);
}

void setComboItems(QComboBox *comboBox, const QStringList &items)
{
    comboBox->clear();
    comboBox->addItems(items);
}
