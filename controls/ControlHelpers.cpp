/*
 * Fills controls with texts and puts a text or a number into a format string. The functions keep
 * no state; the two fill functions return a changed copy of the format.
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

QString fillTextFormat(const QString &format, const QString &text)
{
    QString filled = format;
    return filled.replace(QLatin1String("%@"), text);
}

QString fillNumberFormat(const QString &format, qint64 number)
{
    // Tried in this order, and only the first match of the first conversion found is replaced; a
    // format with none comes back unchanged.
    for (const QLatin1String conversion :
        { QLatin1String("%ld"), QLatin1String("%d"), QLatin1String("%1") }) {
        const qsizetype at = format.indexOf(conversion);
        if (at >= 0) {
            QString filled = format;
            return filled.replace(at, conversion.size(), QString::number(number));
        }
    }
    return format;
}
