#pragma once

#include <QStringList>

class QComboBox;
class SegmentedControl;

// One segment per text, labelled in order.
void setSegmentLabels(SegmentedControl *control, const QStringList &labels);

// Replaces all items of the combo box with the texts, in order.
void setComboItems(QComboBox *comboBox, const QStringList &items);
