/*
 * Fills a record, hands it to the tab, and checks both the labels the segments show and the values
 * populate writes back. Each test that has a record calls setFileData, then show, then clicks if
 * there are any, then populate, and reads the result from its own local record because the tab
 * works on it through a pointer. The meaning of a speed segment depends on speed_disp_unit, so the
 * tests set that field before the tab gets the record.
 */
#include "TRVSettingForAdasViewController.h"
#include "TRVTexts.h"
#include "TabTestSupport.h"

using namespace tabtest;

TEST(AdasTab, ShowsAndStoresSpeedsInTheRecordsUnit)
{
    const struct
    {
        quint32 unit, ldws, fcws;
        // A null ldwsLabel stands for the "not used" text; in those rows 0 is expected in
        // savedLdws.
        const char *ldwsLabel, *fcwsLabel;
        quint32 savedLdws, savedFcws;
    } cases[] = {
        { 0, 80, 50, "80Km/h", "50Km/h", 80, 50 },
        { 1, 45, 50, "45Mi/h", "50Mi/h", 45, 50 }, // the same number, read as mi/h
        { 0, 65, 100, nullptr, "100Km/h", 0, 100 }, // 65 is no km/h step: "not used"
        { 1, 70, 30, nullptr, "30Mi/h", 0, 30 }, // 70 is no mi/h step
        { 2, 90, 60, "90Km/h", "60Km/h", 90, 60 }, // an unknown unit counts as km/h
    };
    for (const auto &c : cases) {
        // A fresh record for each row keeps a speed stored by the previous populate out of the
        // next one.
        _FILEDATA record = defaultRecord();
        record.speed_disp_unit = c.unit;
        record.ADAS_LDWS_Speed = c.ldws;
        record.ADAS_FCWS_Speed = c.fcws;
        TRVSettingForAdasViewController tab(&record);
        tab.setFileData(&record);
        tab.show();
        auto *ldws = control<SegmentedControl>(&tab, "ADAS_LDWS_Speed");
        auto *fcws = control<SegmentedControl>(&tab, "ADAS_FCWS_Speed");
        ASSERT_EQ(ldws->segmentCount(), 7);
        const QString notUsed = trText("setting.aux.auto_format_notuse");
        EXPECT_EQ(ldws->labelForSegment(ldws->selectedSegment()),
            c.ldwsLabel ? QLatin1String(c.ldwsLabel) : notUsed)
            << c.ldws;
        EXPECT_EQ(fcws->labelForSegment(fcws->selectedSegment()), QLatin1String(c.fcwsLabel)) << c.fcws;
        // populate writes the value of the selected segment, so a speed that matched no step is
        // replaced: 65 is shown as "not used" and comes back as 0.
        ASSERT_TRUE(tab.populate());
        EXPECT_EQ(record.ADAS_LDWS_Speed, c.savedLdws);
        EXPECT_EQ(record.ADAS_FCWS_Speed, c.savedFcws);
        // Unit 2 must stay 2 although its labels read Km/h.
        EXPECT_EQ(record.speed_disp_unit, c.unit);
    }
}

TEST(AdasTab, ClickedSegmentsStoreSensitivityAndSpeed)
{
    _FILEDATA record = defaultRecord();
    // With mi/h stored, segment 6 must give 60 and segment 3 must give 45; in km/h the same
    // positions mean other speeds.
    record.speed_disp_unit = 1;
    TRVSettingForAdasViewController tab(&record);
    tab.setFileData(&record);
    tab.show();
    auto *sens = control<SegmentedControl>(&tab, "ADAS_LDWS_Sens");
    EXPECT_EQ(sens->labelForSegment(0), QStringLiteral("0(%1)").arg(trText("insensitive")));
    EXPECT_EQ(sens->labelForSegment(1), QStringLiteral("1"));
    EXPECT_EQ(sens->labelForSegment(2), QStringLiteral("2(%1)").arg(trText("sensitive")));
    clickSegment(sens, 2);
    clickSegment(control<SegmentedControl>(&tab, "ADAS_FCWS_Sens"), 1);
    clickSegment(control<SegmentedControl>(&tab, "ADAS_LDWS_Speed"), 6);
    clickSegment(control<SegmentedControl>(&tab, "ADAS_FCWS_Speed"), 3);
    EXPECT_TRUE(tab.validateUserInput().isNull());
    ASSERT_TRUE(tab.populate());
    EXPECT_EQ(record.ADAS_LDWS_Sens, 2u);
    EXPECT_EQ(record.ADAS_FCWS_Sens, 1u);
    EXPECT_EQ(record.ADAS_LDWS_Speed, 60u);
    EXPECT_EQ(record.ADAS_FCWS_Speed, 45u);
}

TEST(AdasTab, WithoutARecordPopulateStoresNothing)
{
    TRVSettingForAdasViewController tab(nullptr);
    // populate has to report failure for a null record instead of writing through it.
    EXPECT_FALSE(tab.populate());
}
