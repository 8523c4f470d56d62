#pragma once

#include <QStringList>

class QComboBox;
class SegmentedControl;

// One segment per text, labelled in order.
void setSegmentLabels(SegmentedControl *control, const QStringList &labels);

// Replaces all items of the combo box with the texts, in order.
void setComboItems(QComboBox *comboBox, const QStringList &items);

// The format with "%@" replaced by the text ("1(%@)" with "Low" gives "1(Low)").
QString fillTextFormat(const QString &format, const QString &text);

// The format with its one integer conversion ("%d", "%ld" or "%1") replaced by the number.
QString fillNumberFormat(const QString &format, qint64 number);
