/*
 * Links named widgets to record fields once, then uses the resulting pairs in both directions.
 * bindNamedControls must run after the tab's widgets exist and have their object names; show and
 * store then walk the same list, turning values into item positions and back through the field's
 * rule. A tab with nothing bound is left untouched by both.
 */
#include "TRVSettingBinder.h"

#include "SegmentedControl.h"
#include "SettingFieldRules.h"
#include "TRVTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

void TRVSettingBinder::bindNamedControls(QWidget *tab)
{
    for (const SettingFieldRule &rule : settingFieldRules()) {
        const QString name = QLatin1String(rule.name);
        auto *control = tab->findChild<QWidget *>(name);
        if (!control)
            continue;
        const SettingField *field = findSettingField(name);
        Q_ASSERT(field);
        auto *segments = qobject_cast<SegmentedControl *>(control);
        auto *combo = qobject_cast<QComboBox *>(control);
        auto *check = qobject_cast<QCheckBox *>(control);
        // Past this check exactly one of the three control pointers is set, so show and store can
        // take the combo box when the other two are null.
        if (!field || (!segments && !combo && !check))
            continue; // a control the tab moves itself
        // The pair keeps the addresses of the field and the rule, so both tables must outlive the
        // binder.
        m_pairs.push_back({ segments, combo, check, field, &rule });
        // A check box carries its title itself.
        if (check && *rule.titleKey)
            check->setText(trText(rule.titleKey));
        QWidget *title = tab->findChild<QWidget *>(name + QLatin1String("_title"));
        if (auto *box = qobject_cast<QGroupBox *>(title))
            box->setTitle(trText(rule.titleKey));
        else if (auto *label = qobject_cast<QLabel *>(title))
            label->setText(trText(rule.titleKey));
    }
}

void TRVSettingBinder::show(const _FILEDATA &record) const
{
    for (const Pair &pair : m_pairs) {
        const qint64 value = settingFieldNumber(record, *pair.field);
        if (pair.check) {
            pair.check->setChecked(value != 0);
            continue;
        }
        const int item = settingChoiceItem(*pair.rule, value, record);
        const int count = pair.segments ? pair.segments->segmentCount() : pair.combo->count();
        // A control may have fewer items than the rule: item 4 on a control with three segments
        // shows no selection, and store then leaves the field alone.
        const int shown = item < count ? item : -1;
        if (pair.segments)
            pair.segments->setSelectedSegment(shown);
        else
            pair.combo->setCurrentIndex(shown);
    }
}

void TRVSettingBinder::store(_FILEDATA &record) const
{
    // The values are picked for the record as it was shown: a speed unit stored by this call
    // does not change the list its own tab's speeds are read from.
    const _FILEDATA shown = record;
    for (const Pair &pair : m_pairs) {
        if (pair.check) {
            setSettingFieldNumber(record, *pair.field, pair.check->isChecked() ? 1 : 0);
            continue;
        }
        const int item = pair.segments ? pair.segments->selectedSegment() : pair.combo->currentIndex();
        // Item positions mean the same here as in show only if the control's items follow the
        // order of this list.
        const std::vector<qint64> values = settingChoiceValues(*pair.rule, shown);
        if (item >= 0 && std::size_t(item) < values.size())
            setSettingFieldNumber(record, *pair.field, values[std::size_t(item)]);
    }
}
