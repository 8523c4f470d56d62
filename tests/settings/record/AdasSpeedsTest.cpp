/*
 * Checks the conversion between warning speeds and their positions in a km/h and a mi/h table,
 * first through the lookup functions and then through the rules of the settings fields. Position 0
 * holds speed 0 and is also the answer for a speed that is not in the table. The two tables run in
 * parallel, so a speed changes unit by keeping its position rather than by arithmetic.
 */
#include "AdasSpeeds.h"
#include "SettingFieldRules.h"

#include <gtest/gtest.h>

TEST(AdasSpeeds, FindGivesThePositionOfEachStepAndZeroForOtherValues)
{
    for (int i = 0; i < kAdasSpeedCount; ++i) {
        EXPECT_EQ(FindLdwsSpeed(kAdasSpeedsKmh[i]), i);
        EXPECT_EQ(FindFcwsSpeed(kAdasSpeedsKmh[i]), i);
        EXPECT_EQ(FindLdwsSpeedMile(kAdasSpeedsMph[i]), i);
        EXPECT_EQ(FindFcwsSpeedMile(kAdasSpeedsMph[i]), i);
    }
    // 55 and 65 are no km/h step, 70 no mi/h step; 45 is a mi/h step only.
    const struct
    {
        // 64 bits wide so that a case can exceed 32 bits: 4294967296 + 50 cut to 32 bits would be
        // 50 and wrongly give position 1.
        qint64 value;
        int kmh;
        int mph;
    } cases[] = {
        { 55, 0, 5 },
        { 65, 0, 0 },
        { 70, 3, 0 },
        { 45, 0, 3 },
        { -1, 0, 0 },
        { 4294967296LL + 50, 0, 0 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FindLdwsSpeed(c.value), c.kmh) << c.value;
        EXPECT_EQ(FindFcwsSpeed(c.value), c.kmh) << c.value;
        EXPECT_EQ(FindLdwsSpeedMile(c.value), c.mph) << c.value;
        EXPECT_EQ(FindFcwsSpeedMile(c.value), c.mph) << c.value;
    }
}

TEST(AdasSpeeds, GetReadsTheMileTableForAnyNonZeroUnit)
{
    // Written out here rather than taken from the tables, so a changed step fails the test. The
    // loop runs to kAdasSpeedCount, so a longer table needs more entries here too.
    const int expectedKmh[] = { 0, 50, 60, 70, 80, 90, 100 };
    const int expectedMph[] = { 0, 30, 40, 45, 50, 55, 60 };
    for (int i = 0; i < kAdasSpeedCount; ++i) {
        EXPECT_EQ(getLdwsSpeed(i, 0), expectedKmh[i]);
        EXPECT_EQ(getFcwsSpeed(i, 0), expectedKmh[i]);
        EXPECT_EQ(getLdwsSpeed(i, 1), expectedMph[i]);
        EXPECT_EQ(getFcwsSpeed(i, 2), expectedMph[i]);
    }
    // A position just outside either end gives 0 instead of reading past the table.
    EXPECT_EQ(getLdwsSpeed(-1, 0), 0);
    EXPECT_EQ(getFcwsSpeed(kAdasSpeedCount, 1), 0);
}

TEST(AdasSpeeds, ConvertingByPositionGoesThereAndBack)
{
    // 60 km/h is at position 2, where the mi/h table holds 40.
    EXPECT_EQ(getLdwsSpeed(FindLdwsSpeed(60), 1), 40);
    EXPECT_EQ(getFcwsSpeed(FindFcwsSpeed(80), 1), 50);
    EXPECT_EQ(getLdwsSpeed(FindLdwsSpeedMile(40), 0), 60);
    EXPECT_EQ(getFcwsSpeed(FindFcwsSpeedMile(50), 0), 80);
    // 55 is no km/h step, so it falls to position 0 and comes out as 0.
    EXPECT_EQ(getLdwsSpeed(FindLdwsSpeed(55), 1), 0);
}

// The field table holds both speed lists: a record's items follow its unit (an unknown unit reads
// as km/h), and an unknown speed shows as "not used".
TEST(AdasSpeeds, TheFieldTableOffersTheRecordsUnitsList)
{
    const struct
    {
        quint32 unit;
        const std::array<qint32, kAdasSpeedCount> *speeds;
    } cases[] = { { 0, &kAdasSpeedsKmh }, { 1, &kAdasSpeedsMph }, { 2, &kAdasSpeedsKmh } };
    for (const char *name : { "ADAS_LDWS_Speed", "ADAS_FCWS_Speed" }) {
        const SettingFieldRule *rule = findSettingFieldRule(name);
        ASSERT_TRUE(rule) << name;
        for (const auto &c : cases) {
            _FILEDATA record {};
            // The rule takes the unit from the record it is given, so the unit has to be set
            // before the choices are asked for.
            record.speed_disp_unit = c.unit;
            const std::vector<qint64> values = settingChoiceValues(*rule, record);
            EXPECT_EQ(values, std::vector<qint64>(c.speeds->begin(), c.speeds->end())) << name << c.unit;
            // Position 3 is 70 in the km/h list and 45 in the mi/h list.
            EXPECT_EQ(settingChoiceItem(*rule, (*c.speeds)[3], record), 3) << name << c.unit;
            // 65 is in neither list, so the same value serves for each unit.
            EXPECT_EQ(settingChoiceItem(*rule, 65, record), 0) << name << c.unit;
        }
    }
}
