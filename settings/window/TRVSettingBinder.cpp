#include "TRVSettingBinder.h"

#include "SegmentedControl.h"
#include "SettingFieldRules.h"
#include "TRVTexts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

void TRVSettingBinder::bind(SegmentedControl *control, const char *fieldName, QWidget *title)
{
    add(control, nullptr, fieldName, title);
}

void TRVSettingBinder::bind(QComboBox *control, const char *fieldName, QWidget *title)
{
    add(nullptr, control, fieldName, title);
}

void TRVSettingBinder::add(
    SegmentedControl *segments, QComboBox *combo, const char *fieldName, QWidget *title)
{
    const SettingField *field = findSettingField(QString::fromLatin1(fieldName));
    const SettingFieldRule *rule = findSettingFieldRule(fieldName);
    Q_ASSERT(field && rule);
    if (!field || !rule)
        return;
    m_pairs.push_back({ segments, combo, field, rule });
    if (auto *box = qobject_cast<QGroupBox *>(title))
        box->setTitle(trText(rule->titleKey));
    else if (auto *label = qobject_cast<QLabel *>(title))
        label->setText(trText(rule->titleKey));
}

void TRVSettingBinder::show(const _FILEDATA &record) const
{
    for (const Pair &pair : m_pairs) {
        const int item = settingChoiceItem(*pair.rule, settingFieldNumber(record, *pair.field));
        const int count = pair.segments ? pair.segments->segmentCount() : pair.combo->count();
        const int shown = item < count ? item : -1;
        if (pair.segments)
            pair.segments->setSelectedSegment(shown);
        else
            pair.combo->setCurrentIndex(shown);
    }
}

void TRVSettingBinder::store(_FILEDATA &record) const
{
    for (const Pair &pair : m_pairs) {
        const int item = pair.segments ? pair.segments->selectedSegment() : pair.combo->currentIndex();
        const std::vector<qint64> values = settingChoiceValues(*pair.rule);
        if (item >= 0 && std::size_t(item) < values.size())
            setSettingFieldNumber(record, *pair.field, values[std::size_t(item)]);
    }
}
