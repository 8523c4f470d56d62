// The video, basic and motion tabs over a record, driven through their controls.
#include "SettingTabs.h"
#include "SegmentedControl.h"
#include "SettingFieldRules.h"
#include "SettingRecord.h"
#include "TRVSettingControllerDelegate.h"
#include "TRVSettingForBasicViewController.h"
#include "TRVSettingForMotionViewController.h"
#include "TRVSettingForVideoViewController.h"
#include "TRVTexts.h"
#include "TestSupport.h"
#include "ui_TRVSettingForBasicViewController.h"
#include "ui_TRVSettingForMotionViewController.h"
#include "ui_TRVSettingForVideoViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// The record starts zeroed, so a field that fillDefaultSettings leaves alone reads as zero, not as
// leftover memory. Tests take this copy and change just the fields they are about.
_FILEDATA defaults()
{
    _FILEDATA record {};
    fillDefaultSettings(record);
    return record;
}

// Segments count from 0. The click goes through the real button, so the control reacts as it does
// to a user; Qt ignores click() on a disabled button, so the control has to be enabled for this to
// have an effect.
void clickSegment(SegmentedControl *control, int segment)
{
    control->buttonForSegment(segment)->click();
}

// The user types into a field and leaves it.
void typeInto(QLineEdit *field, const QString &text)
{
    // With everything selected, insert replaces the old text. An empty string therefore clears the
    // field, which the empty threshold and empty plate cases rely on.
    field->selectAll();
    field->insert(text);
    // QLineEdit emits this on Return or on losing focus, not on insert, so the signal is raised by
    // name to stand for leaving the field.
    QMetaObject::invokeMethod(field, "editingFinished");
}

// Holds one basic tab bound to one record. The tab keeps working on m_record, so tests read
// results there after populate, while changes to a test's own local record reach the tab only
// through another show.
class BasicTab : public ::testing::Test
{
protected:
    void show(const _FILEDATA &record)
    {
        m_record = record;
        // Each show builds a fresh tab and destroys the previous one, so no control state carries
        // over, and control pointers taken before the call must not be used after it.
        m_tab = std::make_unique<TRVSettingForBasicViewController>();
        // The tab is made visible because one of the tests waits for a field to gain keyboard
        // focus, which a hidden widget cannot have.
        m_tab->show();
        m_tab->setFileData(&m_record);
    }

    Ui::TRVSettingForBasicViewController *ui() const { return m_tab->ui(); }
    // The order is x, y, z here and in parking(), so index 1 is the y field and index 2 the z
    // field wherever a test picks one.
    std::array<QLineEdit *, 3> driving() const
    {
        return { ui()->gsen_x_threshold, ui()->gsen_y_threshold, ui()->gsen_z_threshold };
    }
    std::array<QLineEdit *, 3> parking() const
    {
        return { ui()->parkmode_x_threshold, ui()->parkmode_y_threshold, ui()->parkmode_z_threshold };
    }
    QStringList texts(const std::array<QLineEdit *, 3> &fields) const
    {
        return { fields[0]->text(), fields[1]->text(), fields[2]->text() };
    }
    // Gives 0 to 3 for a row. The tests expect 0 or 3, since the three fields of a row open and
    // close together; two rows added together give 0 only when both are closed.
    int enabledCount(const std::array<QLineEdit *, 3> &fields) const
    {
        return int(fields[0]->isEnabled()) + int(fields[1]->isEnabled()) + int(fields[2]->isEnabled());
    }

    // Declared before the tab on purpose of lifetime: members are destroyed in reverse order, so
    // the tab goes before the record whose address it was given.
    _FILEDATA m_record {};
    std::unique_ptr<TRVSettingForBasicViewController> m_tab;
};

} // namespace

TEST(SettingTabs, MadeByIndexAndTitled)
{
    const struct
    {
        int index;
        const char *title;
    } cases[] = { { 0, "setting.video" }, { 1, "setting.basic" }, { 2, "setting.gps" }, { 3, "setting.aux" },
        { 4, "setting.motion" }, { 5, "setting.adas" }, { 6, "setting.audio" } };
    _FILEDATA record = defaults();
    for (const auto &c : cases) {
        // The tab has no parent to delete it, so the pointer returned by makeSettingTab is owned
        // here.
        std::unique_ptr<QWidget> tab(makeSettingTab(c.index, &record));
        ASSERT_TRUE(tab) << c.index;
        EXPECT_NE(dynamic_cast<TRVSettingControllerDelegate *>(tab.get()), nullptr);
        EXPECT_EQ(tab->windowTitle(), trText(c.title));
    }
    // The indexes just outside 0 to 6 give null instead of a tab.
    for (const int index : { -1, 7 })
        EXPECT_EQ(makeSettingTab(index, &record), nullptr) << index;
}

// Each tab's controls named after a field are paired with it: every item shows and stores the
// table's value for the record (speeds in the record's unit), a check box stores 1 or 0, and the
// field's title stands on the control's title.
TEST(SettingTabs, ControlsNamedAfterFieldsStoreTheTablesValues)
{
    // The full set of fields that must have a segmented control, combo box or check box of the
    // same name on some tab. The comparison at the end works both ways: a renamed or lost control
    // fails it, and so does a newly paired one that is not added here.
    const std::set<std::string> expected = { "vid_brightness", "vid_brightness_R", "always_mode_timeout",
        "g_sensor_enable", "ledoff", "ir_led_R", "parking_off_volt", "parking_off_time", "CableVoltCorr",
        "nodriving_day", "speed_disp_unit", "osd_speed_flag", "NightTime", "time_gmt", "summer_time",
        "AutoFormat", "wifi_on_start", "wifi_channel", "flicker_50Hz", "motionCValue_1080P",
        "motionCValue_720P", "ADAS_LDWS_Sens", "ADAS_LDWS_Speed", "ADAS_FCWS_Sens", "ADAS_FCWS_Speed",
        "aud_input_vol", "aud_output_vol", "alarm_ontime_flag" };
    // The choices of a speed field depend on the record's unit, so the whole walk runs once for
    // each unit and must find the same controls both times.
    for (const quint32 unit : { 0u, 1u }) {
        std::set<std::string> found;
        for (int index = 0; index < settingTabCount(); ++index) {
            // Every tab gets its own default record, so values stored through one tab do not
            // affect the next.
            _FILEDATA record = defaults();
            record.speed_disp_unit = unit;
            std::unique_ptr<TRVSettingControllerDelegate> tab(makeSettingTab(index, &record));
            ASSERT_TRUE(tab);
            tab->setFileData(&record);
            tab->show();
            for (const SettingFieldRule &rule : settingFieldRules()) {
                SCOPED_TRACE(rule.name);
                const QString name = QString::fromLatin1(rule.name);
                // The lookup is by object name. It gives null for a field that lives on another
                // tab, and the casts then give null too, so the rule is skipped. A control of
                // another kind, such as a line edit, is skipped the same way.
                QWidget *control = tab->findChild<QWidget *>(name);
                auto *segments = qobject_cast<SegmentedControl *>(control);
                auto *combo = qobject_cast<QComboBox *>(control);
                auto *check = qobject_cast<QCheckBox *>(control);
                if (!segments && !combo && !check)
                    continue;
                found.insert(rule.name);
                const SettingField *field = findSettingField(name);
                ASSERT_TRUE(field);
                // A control without such a title widget is accepted: both casts below yield null
                // and no title is compared.
                QWidget *title = tab->findChild<QWidget *>(name + QStringLiteral("_title"));
                if (auto *box = qobject_cast<QGroupBox *>(title)) {
                    EXPECT_EQ(box->title(), trText(rule.titleKey));
                } else if (auto *label = qobject_cast<QLabel *>(title)) {
                    EXPECT_EQ(label->text(), trText(rule.titleKey));
                }
                if (check) {
                    EXPECT_EQ(check->text(), trText(rule.titleKey));
                    // A click toggles, so it is made only when the box is not yet in the wanted
                    // state. Whatever the default was, the sequence covers switching off and
                    // switching on again.
                    for (const bool on : { true, false, true }) {
                        if (check->isChecked() != on)
                            check->click();
                        ASSERT_TRUE(tab->populate());
                        EXPECT_EQ(settingFieldNumber(record, *field), on ? 1 : 0);
                    }
                    continue;
                }
                // Worked out anew for each field from the record as it stands, which by now holds
                // what the earlier fields of this tab have stored.
                const std::vector<qint64> values = settingChoiceValues(rule, record);
                const int items = segments ? segments->segmentCount() : combo->count();
                // Stops the test on a mismatch, because the loop below uses the item number as an
                // index into values.
                ASSERT_EQ(std::size_t(items), values.size());
                // The stored value shows as its item.
                const int shown = segments ? segments->selectedSegment() : combo->currentIndex();
                EXPECT_EQ(shown, settingChoiceItem(rule, settingFieldNumber(record, *field), record));
                // The walk goes from the last item down to the first, so the field is left holding
                // the value of item 0 when the next rule is tried.
                for (int item = items - 1; item >= 0; --item) {
                    if (segments)
                        clickSegment(segments, item);
                    else
                        combo->setCurrentIndex(item);
                    ASSERT_TRUE(tab->populate());
                    const qint64 stored = settingFieldNumber(record, *field);
                    EXPECT_EQ(stored, values[std::size_t(item)]) << "item " << item;
                    // Every value on offer must also pass the check made on a plain number, so a
                    // control cannot store something that check would refuse.
                    EXPECT_FALSE(settingNumberRefusal(*field, stored, record)) << "item " << item;
                }
            }
        }
        EXPECT_EQ(found, expected);
    }
}

TEST(SettingTabs, VideoTabShowsAndStoresBrightness)
{
    _FILEDATA record = defaults();
    TRVSettingForVideoViewController tab;
    EXPECT_FALSE(tab.populate()); // no record yet
    tab.setFileData(&record);
    // The stored level is the segment number, but the labels count from 1: level 2 is segment 2
    // and reads "3(default)".
    EXPECT_EQ(tab.ui()->vid_brightness->selectedSegment(), 2);
    EXPECT_EQ(tab.ui()->vid_brightness->labelForSegment(2), QStringLiteral("3(%1)").arg(trText("default")));
    EXPECT_EQ(tab.ui()->vid_brightness_R->selectedSegment(), 2);

    clickSegment(tab.ui()->vid_brightness, 4);
    EXPECT_EQ(record.vid_brightness, 2u); // only populate stores
    // A null string means the input is accepted; any refusal comes back as the message to show.
    EXPECT_TRUE(tab.validateUserInput().isNull());
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.vid_brightness, 4u);
    EXPECT_EQ(record.vid_brightness_R, 2u);

    // A level the tab has no segment for is shown as none and kept.
    record.vid_brightness_R = 9;
    // The record was changed behind the tab's back, so it is handed over again to make the
    // controls read it.
    tab.setFileData(&record);
    EXPECT_EQ(tab.ui()->vid_brightness_R->selectedSegment(), -1);
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.vid_brightness_R, 9u);
}

TEST(SettingTabs, MotionTabShowsAndStoresSensitivity)
{
    _FILEDATA record = defaults();
    TRVSettingForMotionViewController tab;
    tab.setFileData(&record);
    // Unlike the brightness labels, these match the segment number: segment 5 reads "5(...)", and
    // segment 0 is the "unuse" choice, stored as 0.
    EXPECT_EQ(tab.ui()->motionCValue_1080P->selectedSegment(), 3);
    EXPECT_EQ(tab.ui()->motionCValue_720P->selectedSegment(), 3);
    EXPECT_EQ(tab.ui()->motionCValue_720P->labelForSegment(0), trText("unuse"));
    EXPECT_EQ(
        tab.ui()->motionCValue_720P->labelForSegment(5), QStringLiteral("5(%1)").arg(trText("sensitive")));

    // Remembered so that storing one camera's sensitivity can be shown to leave the other's as it
    // was.
    const quint32 front = record.motionCValue_1080P;
    clickSegment(tab.ui()->motionCValue_720P, 0);
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.motionCValue_720P, 0u);
    EXPECT_EQ(record.motionCValue_1080P, front);
}

TEST_F(BasicTab, PresetsAreRecognisedAndFieldsFollowTheSegments)
{
    _FILEDATA record = defaults();
    // Thresholds are stored in hundredths, so 50 is shown as "0.50". The triple 50/45/45 is the
    // driving preset of segment 2, and 8/8/8 the parking preset of segment 4.
    record.gsen_x_threshold = 50, record.gsen_y_threshold = 45, record.gsen_z_threshold = 45;
    record.parkmode_x_threshold = record.parkmode_y_threshold = record.parkmode_z_threshold = 8;
    record.g_sensor_enable = 1;
    show(record);
    EXPECT_EQ(ui()->gsensorSensitivityDrivingSeg->selectedSegment(), 2);
    EXPECT_EQ(ui()->gsensorSensitivityParkingSeg->selectedSegment(), 4);
    EXPECT_EQ(ui()->gsensorSensitivityParkingSeg->labelForSegment(4),
        QStringLiteral("5(%1)").arg(trText("sensitive")));
    // On a preset both rows are closed to typing; only segment 5 opens a row.
    EXPECT_EQ(enabledCount(driving()) + enabledCount(parking()), 0);

    // Custom values: segment 5, shown as typed, the row opens.
    record.gsen_z_threshold = 44;
    show(record);
    // A preset counts only if all three axes match: z going from 45 to 44 is enough to turn
    // segment 2 into the custom segment 5.
    EXPECT_EQ(ui()->gsensorSensitivityDrivingSeg->selectedSegment(), 5);
    EXPECT_EQ(texts(driving()),
        QStringList({ QStringLiteral("0.50"), QStringLiteral("0.45"), QStringLiteral("0.44") }));
    EXPECT_EQ(enabledCount(driving()), 3);
    EXPECT_EQ(enabledCount(parking()), 0);

    // Preset "2" fills the row and is stored.
    clickSegment(ui()->gsensorSensitivityDrivingSeg, 1);
    // The fields change with the click itself, before populate. Segment 1 stands for 60/55/55,
    // shown as 0.60, 0.55 and 0.55, and those numbers reach the record below.
    EXPECT_EQ(texts(driving()),
        QStringList({ QStringLiteral("0.60"), QStringLiteral("0.55"), QStringLiteral("0.55") }));
    EXPECT_EQ(enabledCount(driving()), 0);
    clickSegment(ui()->gsensorSensitivityParkingSeg, 0);
    ASSERT_TRUE(m_tab->populate());
    EXPECT_EQ(m_record.gsen_x_threshold, 60);
    EXPECT_EQ(m_record.gsen_y_threshold, 55);
    EXPECT_EQ(m_record.gsen_z_threshold, 55);
    EXPECT_EQ(m_record.parkmode_x_threshold, 25);
    EXPECT_EQ(m_record.parkmode_z_threshold, 25);
}

TEST_F(BasicTab, CustomThresholdsAreCheckedAndStoredAsTyped)
{
    show(defaults());
    // Segment 5 opens the driving row; on a preset its fields are disabled.
    clickSegment(ui()->gsensorSensitivityDrivingSeg, 5);
    // Both limits are included: 0.05 stores 5 and 1.5 stores 150, while 0.04 and 1.51 are one
    // hundredth too far. An empty field is accepted as 0 although 0 is below the range. 0.29 and
    // 0.58 need rounding: in double arithmetic 0.29 * 100 comes out just under 29 and 0.58 * 100
    // just under 58, so cutting off the fraction would store 28 and 57.
    const struct
    {
        const char *y;
        bool accepted;
        qint32 stored;
    } cases[] = {
        { "0.05", true, 5 },
        { "1.5", true, 150 },
        { "0.29", true, 29 },
        { "0.58", true, 58 },
        { "", true, 0 },
        { "0.04", false, 0 },
        { "1.51", false, 0 },
        { "abc", false, 0 },
    };
    for (const auto &c : cases) {
        // No accepted case stores -1, so finding it afterwards proves that a refused populate
        // wrote nothing to this field.
        m_record.gsen_y_threshold = -1;
        typeInto(driving()[1], QLatin1String(c.y));
        const QString message = m_tab->validateUserInput();
        EXPECT_EQ(message.isNull(), c.accepted) << c.y << qPrintable(message);
        EXPECT_EQ(m_tab->populate(), c.accepted) << c.y;
        EXPECT_EQ(m_record.gsen_y_threshold, c.accepted ? c.stored : -1) << c.y;
    }
    // The message names the range; the offending field gets the focus.
    typeInto(driving()[1], QStringLiteral("2"));
    EXPECT_EQ(m_tab->validateUserInput(), QStringLiteral("Enter a value from 0.05 to 1.50."));
    // Focus may arrive only after events have been processed, so it is waited for instead of read
    // at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return driving()[1]->hasFocus(); }));
}

// The fields hold "0.00": a third decimal would be rounded away unseen, so it is refused.
TEST_F(BasicTab, ThresholdsTypedOutsideTheFieldsFormAreRefused)
{
    show(defaults());
    clickSegment(ui()->gsensorSensitivityParkingSeg, 5);
    const QString refused
        = QStringLiteral("Enter a value from 0.05 to 1.50 with at most two decimals, such as 0.55.");
    // The form allows a missing digit on one side of the point, so ".5" stores 50 and "1." stores
    // 100, but a lone "." has no digit at all. A leading zero as in "01.5", a comma, a trailing
    // letter and a third decimal are all refused.
    const struct
    {
        const char *typed;
        qint32 stored; // -1: refused
    } cases[] = {
        { "0.555", -1 },
        { "0.7g", -1 },
        { "01.5", -1 },
        { "1,5", -1 },
        { ".", -1 },
        { "1.00", 100 },
        { ".5", 50 },
        { "0.56", 56 },
        { "1.", 100 },
    };
    QLineEdit *field = parking()[2];
    for (const auto &c : cases) {
        m_record.parkmode_z_threshold = -1;
        // Cleared and typed key by key, without the editingFinished that typeInto raises, so the
        // check meets the text exactly as typed.
        field->clear();
        QTest::keyClicks(field, QLatin1String(c.typed));
        // Shows that the field itself dropped no key. If it swallowed the "g" of "0.7g", the
        // remaining "0.7" would be valid and the case would test nothing.
        ASSERT_EQ(field->text(), QLatin1String(c.typed));
        const QString message = m_tab->validateUserInput();
        // An accepted text gives a null message, which becomes an empty std::string and so matches
        // the other branch.
        EXPECT_EQ(message.toStdString(), c.stored < 0 ? refused.toStdString() : std::string()) << c.typed;
        EXPECT_EQ(m_tab->populate(), c.stored >= 0) << c.typed;
        EXPECT_EQ(m_record.parkmode_z_threshold, c.stored) << c.typed;
    }
    // The range is still checked for a number in the form.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1.51"));
    // 1.51 has the right form and misses only the range, so it gets the shorter message without
    // the part about decimals.
    EXPECT_EQ(m_tab->validateUserInput(), QStringLiteral("Enter a value from 0.05 to 1.50."));
}

TEST_F(BasicTab, FallbacksAndStoredValues)
{
    _FILEDATA record = defaults();
    // None of these four values is among the tab's choices. The tab shows a nearby or default item
    // instead: 45 appears as 30 sec, 11550 as 12.0v / 24.0v, 5 as the first item, and a correction
    // of 0 as 0.3v.
    record.always_mode_timeout = 45;
    record.parking_off_volt = 11550;
    record.parking_off_time = 5;
    record.CableVoltCorr = 0;
    show(record);
    EXPECT_EQ(ui()->always_mode_timeout->selectedSegment(), 2);
    EXPECT_EQ(ui()->always_mode_timeout->labelForSegment(2), QStringLiteral("30 sec"));
    EXPECT_EQ(ui()->always_mode_timeout->labelForSegment(8), QStringLiteral("10 min"));
    EXPECT_EQ(ui()->parking_off_volt->currentText(), QStringLiteral("12.0v / 24.0v"));
    EXPECT_EQ(ui()->parking_off_volt->itemText(12), QStringLiteral("12.4v / 24.8v"));
    EXPECT_EQ(ui()->parking_off_time->currentIndex(), 0);
    EXPECT_EQ(ui()->parking_off_time->itemText(7), QStringLiteral("48 hours"));
    EXPECT_EQ(
        ui()->CableVoltCorr->labelForSegment(ui()->CableVoltCorr->selectedSegment()), QStringLiteral("0.3v"));
    // Checked before populate, so the 4 was written while the record was being shown.
    EXPECT_EQ(m_record.CableVoltCorr, 4u); // the display holds 4 from now on

    ASSERT_TRUE(m_tab->populate());
    // Saving without touching a control stores the item on display, so the odd values are
    // replaced: 45 by 30, 11550 by 12000 and 5 by 0.
    EXPECT_EQ(m_record.always_mode_timeout, 30u);
    EXPECT_EQ(m_record.parking_off_volt, 12000u);
    EXPECT_EQ(m_record.parking_off_time, 0u);

    clickSegment(ui()->CableVoltCorr, 0);
    clickSegment(ui()->ledoff, 1);
    clickSegment(ui()->ir_led_R, 1);
    ui()->parking_off_time->setCurrentIndex(5);
    ASSERT_TRUE(m_tab->populate());
    EXPECT_EQ(m_record.CableVoltCorr, 1u);
    EXPECT_EQ(m_record.ledoff, 1u);
    EXPECT_EQ(m_record.ir_led_R, 1u);
    EXPECT_EQ(m_record.parking_off_time, 24u);
    // Both fields hold 1 for segment 1, yet the meanings are opposite: "not used" for ledoff and
    // "used" for ir_led_R.
    EXPECT_EQ(ui()->ledoff->labelForSegment(1), trText("setting.basic.LED_notuse"));
    EXPECT_EQ(ui()->ir_led_R->labelForSegment(1), trText("setting.basic.LED_use"));
}

// Every item the tab offers stores a value that torva-tool's config set also accepts, and each of
// the table's values has its item: the tab and the tool read one table.
TEST_F(BasicTab, ChoicesAreTheFieldTableValues)
{
    show(defaults());
    // Exactly one of the two control pointers is set in each row, and the code below picks the
    // branch by testing combo. The pointers belong to the tab made by the show above.
    const struct
    {
        QComboBox *combo;
        SegmentedControl *segments;
        const char *field;
    } cases[] = {
        { ui()->parking_off_volt, nullptr, "parking_off_volt" },
        { ui()->parking_off_time, nullptr, "parking_off_time" },
        { nullptr, ui()->always_mode_timeout, "always_mode_timeout" },
    };
    for (const auto &c : cases) {
        const SettingFieldRule *rule = findSettingFieldRule(c.field);
        const SettingField *field = findSettingField(QString::fromLatin1(c.field));
        ASSERT_TRUE(rule && field) << c.field;
        const std::vector<qint64> values = settingChoiceValues(*rule);
        const int items = c.combo ? c.combo->count() : c.segments->segmentCount();
        ASSERT_EQ(std::size_t(items), values.size()) << c.field;
        for (int item = 0; item < items; ++item) {
            if (c.combo)
                c.combo->setCurrentIndex(item);
            else
                clickSegment(c.segments, item);
            ASSERT_TRUE(m_tab->populate());
            const qint64 stored = settingFieldNumber(m_record, *field);
            EXPECT_EQ(stored, values[std::size_t(item)]) << c.field << " item " << item;
            EXPECT_FALSE(settingNumberRefusal(*field, stored, m_record)) << c.field << " item " << item;
        }
    }
    // The check on a number is stricter than the display: a record holding an in-between voltage
    // is still shown as some item, as 11550 is in FallbacksAndStoredValues, but 12050 offered as a
    // new value is refused.
    const SettingField *volt = findSettingField(u"parking_off_volt");
    EXPECT_TRUE(settingNumberRefusal(*volt, 12050, m_record)); // between two items: refused
}

TEST_F(BasicTab, ImpactSwitchOpensAndClosesTheControls)
{
    _FILEDATA record = defaults();
    record.g_sensor_enable = 0;
    // An x of 33 fits no preset, so the driving row is custom, while 15/15/15 is a parking preset
    // and keeps that row closed.
    record.gsen_x_threshold = 33;
    record.parkmode_x_threshold = record.parkmode_y_threshold = record.parkmode_z_threshold = 15;
    show(record);
    EXPECT_FALSE(ui()->g_sensor_enable->isChecked());
    EXPECT_FALSE(ui()->gsensorSensitivityDrivingSeg->isEnabled());
    EXPECT_FALSE(ui()->gsensorSensitivityParkingSeg->isEnabled());
    // Loading a record with the switch off disables both segment controls, but the custom driving
    // row still counts three enabled fields; it closes when the switch is clicked off.
    EXPECT_EQ(enabledCount(driving()), 3);
    EXPECT_EQ(enabledCount(parking()), 0);

    // On: the parking row stays closed on its preset; off: all eight close.
    ui()->g_sensor_enable->click();
    EXPECT_TRUE(ui()->gsensorSensitivityParkingSeg->isEnabled());
    EXPECT_EQ(enabledCount(driving()), 3);
    EXPECT_EQ(enabledCount(parking()), 0);
    ui()->g_sensor_enable->click();
    EXPECT_FALSE(ui()->gsensorSensitivityDrivingSeg->isEnabled());
    EXPECT_FALSE(ui()->gsensorSensitivityParkingSeg->isEnabled());
    EXPECT_EQ(enabledCount(driving()) + enabledCount(parking()), 0);
    ASSERT_TRUE(m_tab->populate());
    EXPECT_EQ(m_record.g_sensor_enable, 0u);
    // Switching the sensor off closes the controls without clearing the thresholds, so the custom
    // 33 is stored unchanged.
    EXPECT_EQ(m_record.gsen_x_threshold, 33);
}

TEST_F(BasicTab, PlateIsFilteredAndStoredInEightBytes)
{
    _FILEDATA record = defaults();
    std::memcpy(record.plate8, "12AB3456", 8); // full field, no terminating zero
    show(record);
    EXPECT_EQ(ui()->plate8->text(), QStringLiteral("12AB3456"));

    // Only the digits pass the filter: the Hangul, the spaces and the hyphen are dropped, leaving
    // "1234", and the rest of the eight bytes is filled with zeros.
    typeInto(ui()->plate8, QStringLiteral("서울 12 가-34"));
    ASSERT_TRUE(m_tab->populate());
    // Both sides are built with an explicit length of 8. The field may have no terminating zero,
    // and the expected literal would otherwise end at its first zero byte.
    EXPECT_EQ(QByteArray(m_record.plate8, 8), QByteArray("1234\0\0\0\0", 8));

    typeInto(ui()->plate8, QString());
    ASSERT_TRUE(m_tab->populate());
    EXPECT_EQ(QByteArray(m_record.plate8, 8), QByteArray(8, '\0'));

    // Bytes that are no text survive a save without an edit.
    std::memcpy(record.plate8,
        "\xff\xfe"
        "AB\0\0\0\0",
        8);
    show(record);
    ASSERT_TRUE(m_tab->populate());
    // The literal is split after \xfe because a hex escape takes in every hex digit that follows,
    // and A and B are hex digits.
    EXPECT_EQ(QByteArray(m_record.plate8, 8),
        QByteArray("\xff\xfe"
                   "AB\0\0\0\0",
            8));
}

TEST_F(BasicTab, ThePlateSaysWhatItDidNotTake)
{
    show(defaults());
    EXPECT_EQ(ui()->carNumberNoteField->text(), trText("setting.basic.car_number_rule"));
    ui()->plate8->setFocus();
    // Ctrl+A selects whatever plate the defaults hold, so the first key typed replaces it.
    QTest::keyClick(ui()->plate8, Qt::Key_A, Qt::ControlModifier);
    // The hyphen and the space are refused as characters. A, B, 1, 2, C, D, E and F then fill the
    // eight places, so G and H are refused for length although they are letters.
    QTest::keyClicks(ui()->plate8, QStringLiteral("AB-12 CDEFGH"));
    EXPECT_EQ(ui()->plate8->text(), QStringLiteral("AB12CDEF"));
    // Quotes and list separators depend on the locale, so the expected note is put together with
    // the default locale instead of being written out.
    const QLocale locale;
    QStringList refused;
    for (const char *c : { "-", " ", "G", "H" })
        refused.append(locale.quoteString(QLatin1String(c)));
    EXPECT_EQ(ui()->carNumberNoteField->text().toStdString(),
        QStringLiteral("Not taken: %1. The camera shows only letters A–Z and digits 0–9, at most 8.")
            .arg(locale.createSeparatedList(refused))
            .toStdString());
    ASSERT_TRUE(m_tab->populate());
    EXPECT_EQ(QByteArray(m_record.plate8, 8), QByteArray("AB12CDEF"));

    // A record shown anew starts with the rule again.
    show(defaults());
    EXPECT_EQ(ui()->carNumberNoteField->text(), trText("setting.basic.car_number_rule"));
}

TEST_F(BasicTab, ExternalPowerWarns)
{
    show(defaults());
    ui()->parking_off_volt->setCurrentIndex(3);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // raised by hand after the index is set.
    QMetaObject::invokeMethod(ui()->parking_off_volt, "activated", Q_ARG(int, 3));
    EXPECT_EQ(m_tab->findChild<QMessageBox *>(), nullptr);
    ui()->parking_off_volt->setCurrentIndex(2);
    QMetaObject::invokeMethod(ui()->parking_off_volt, "activated", Q_ARG(int, 2));
    // The box is found while still open, right after the signal returns, so showing it does not
    // block the caller. It must be a child of the tab for this lookup to work.
    QMessageBox *alert = m_tab->findChild<QMessageBox *>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Warning"));
    EXPECT_EQ(alert->informativeText(), trText("msg.use_external_power_10v"));
    alert->buttons().first()->click();
    ASSERT_TRUE(m_tab->populate());
    // The warning only informs: once it is dismissed, the chosen item stays and its 10000 is
    // stored.
    EXPECT_EQ(m_record.parking_off_volt, 10000u);
}
