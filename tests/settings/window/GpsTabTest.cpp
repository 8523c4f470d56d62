/*
 * Checks the tab for speed unit, time zone, summer time and the day and night options. Clicking
 * another unit rewrites the two warning speeds in the record at once, while the unit itself and
 * the other controls are stored by populate. The conversion therefore starts from the unit the tab
 * currently shows, and setFileData has to set that without converting anything. The fixture's
 * record is shared by the tab and the checks.
 */
#include "TRVSettingForGpsViewController.h"
#include "TRVTexts.h"
#include "TabTestSupport.h"

#include <QCheckBox>
#include <QComboBox>

using namespace tabtest;

namespace {

struct GpsTab : ::testing::Test
{
    _FILEDATA record = defaultRecord();
    TRVSettingForGpsViewController tab;
    // Found inside tab, so it has to stay declared after it.
    SegmentedControl *unit = control<SegmentedControl>(&tab, "speed_disp_unit");

    void show()
    {
        tab.setFileData(&record);
        tab.show();
    }
};

} // namespace

TEST_F(GpsTab, ChangingTheUnitConvertsBothWarningSpeedsByStepAndBack)
{
    const struct
    {
        // Speeds convert by their position in the list, not by arithmetic: 60 km/h is about 37
        // mi/h but becomes the step 40, and returns to exactly 60. A speed that is no step becomes
        // 0, and the way back cannot restore it.
        quint32 ldws, fcws, ldwsMiles, fcwsMiles, ldwsBack, fcwsBack;
    } cases[] = {
        { 60, 80, 40, 50, 60, 80 }, { 55, 100, 0, 60, 0, 100 }, // 55 is no step: it counts as "not used"
    };
    for (const auto &c : cases) {
        // The tab is reused, so the record is refilled and shown again to begin each row in km/h.
        record = defaultRecord();
        record.ADAS_LDWS_Speed = c.ldws;
        record.ADAS_FCWS_Speed = c.fcws;
        show();
        clickSegment(unit, 1);
        EXPECT_EQ(record.ADAS_LDWS_Speed, c.ldwsMiles);
        EXPECT_EQ(record.ADAS_FCWS_Speed, c.fcwsMiles);
        EXPECT_EQ(record.speed_disp_unit, 0u) << "the unit itself waits for populate";
        clickSegment(unit, 0);
        EXPECT_EQ(record.ADAS_LDWS_Speed, c.ldwsBack);
        EXPECT_EQ(record.ADAS_FCWS_Speed, c.fcwsBack);
    }
}

TEST_F(GpsTab, ShowingOrChoosingTheStoredUnitConvertsNothing)
{
    record.speed_disp_unit = 1;
    record.ADAS_LDWS_Speed = 40;
    record.ADAS_FCWS_Speed = 45;
    show();
    EXPECT_EQ(unit->selectedSegment(), 1);
    // This segment is already selected. Converting again would change 40 and 45, which are mi/h
    // values already.
    clickSegment(unit, 1);
    EXPECT_EQ(record.ADAS_LDWS_Speed, 40u);
    EXPECT_EQ(record.ADAS_FCWS_Speed, 45u);
    // Now the unit really changes: 40 becomes 60 and 45 becomes 70, before populate stores the
    // unit.
    clickSegment(unit, 0);
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.speed_disp_unit, 0u);
    EXPECT_EQ(record.ADAS_LDWS_Speed, 60u);
    EXPECT_EQ(record.ADAS_FCWS_Speed, 70u);
}

TEST_F(GpsTab, DefaultsAreShownAndStoredBackUnchanged)
{
    show();
    auto *day = control<SegmentedControl>(&tab, "nodriving_day");
    EXPECT_EQ(day->segmentCount(), 8);
    EXPECT_EQ(day->labelForSegment(day->selectedSegment()), trText("none"));
    EXPECT_EQ(unit->labelForSegment(unit->selectedSegment()), QStringLiteral("Km/h"));
    auto *zone = control<QComboBox>(&tab, "time_gmt");
    EXPECT_EQ(zone->count(), 34);
    EXPECT_EQ(zone->currentText(), QStringLiteral("+09:00"));
    EXPECT_FALSE(control<QCheckBox>(&tab, "summer_time")->isChecked());
    EXPECT_EQ(control<SegmentedControl>(&tab, "osd_speed_flag")->selectedSegment(), 1);
    EXPECT_EQ(control<SegmentedControl>(&tab, "NightTime")->selectedSegment(), 0);

    // Comparing the whole record also catches a populate that changes a field this tab does not
    // show.
    const _FILEDATA before = record;
    EXPECT_TRUE(tab.validateUserInput().isNull());
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
}

TEST_F(GpsTab, PopulateStoresEveryControl)
{
    show();
    // Each control is moved away from its default, so a field that populate forgot would keep the
    // old value and fail below.
    clickSegment(control<SegmentedControl>(&tab, "nodriving_day"), 7);
    clickSegment(unit, 1);
    clickSegment(control<SegmentedControl>(&tab, "osd_speed_flag"), 0);
    clickSegment(control<SegmentedControl>(&tab, "NightTime"), 1);
    control<QComboBox>(&tab, "time_gmt")->setCurrentIndex(0);
    clickIndicator(control<QCheckBox>(&tab, "summer_time"));
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.nodriving_day, 7u);
    EXPECT_EQ(record.speed_disp_unit, 1u);
    EXPECT_EQ(record.osd_speed_flag, 0);
    EXPECT_EQ(record.NightTime, 1u);
    EXPECT_EQ(record.time_gmt, 0);
    EXPECT_EQ(record.summer_time, 1u);
}

TEST_F(GpsTab, AZoneOutsideTheListShowsNoSelectionAndIsStoredAsMinusOne)
{
    // A combo box uses -1 for no selection, so the value passes through it unchanged: shown as an
    // empty text and stored as -1 again, not as the first zone.
    record.time_gmt = -1;
    show();
    auto *zone = control<QComboBox>(&tab, "time_gmt");
    EXPECT_EQ(zone->currentIndex(), -1);
    EXPECT_TRUE(zone->currentText().isEmpty());
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.time_gmt, -1);
}

TEST(GpsTabWithoutRecord, PopulateStoresNothing)
{
    TRVSettingForGpsViewController tab;
    // Without setFileData there is no record to write to, and populate has to say so.
    EXPECT_FALSE(tab.populate());
}
