// The demo card's drive logs: real rows along the demo drives, with a few readings missing.
#include "DemoDriveRecords.h"
#include "DemoDrive.h"
#include "DriveRecordKinds.h"
#include "NmeaPosition.h"

#include <gtest/gtest.h>

// Generates the records of the demo drives and checks them mostly through their cell texts: one
// OBD row per second, positions near the first drive, a few "-" cells, and flash rows that end on
// the next day.
TEST(DemoDriveRecords, LogTheDrivesWithAFewMissingReadings)
{
    const DemoDrive seoul = DemoDrive::seoulMorning();
    const DemoDrive gangnam = DemoDrive::gangnamEvening();
    const std::vector<_OBD_SAVE_VALUE_STRUCT> obd = demoObdRecords(seoul);
    ASSERT_EQ(obd.size(), std::size_t(seoul.lengthSeconds()));
    int missing = 0;
    for (std::size_t row = 0; row < obd.size(); ++row) {
        // Columns 0 to 6 hold the row number, sequence, date, time, day and position, so the count
        // starts at the readings after them.
        for (int column = 7; column < ObdRecordKind::kColumnCount; ++column)
            missing += ObdRecordKind::cell(obd[row], column, qint64(row)) == "-" ? 1 : 0;
        // NMEA puts degrees and minutes in one number: 3735.1234 is 37 + 35.1234 / 60, about
        // 37.585 degrees.
        const double latitude = nmeaToDegrees(ObdRecordKind::latitudeValue(obd[row]));
        const double longitude = nmeaToDegrees(ObdRecordKind::longitudeValue(obd[row]));
        EXPECT_NEAR(latitude, 37.56, 0.05) << row;
        EXPECT_NEAR(longitude, 126.99, 0.05) << row;
    }
    EXPECT_GE(missing, 5);
    EXPECT_LE(missing, int(obd.size()));
    EXPECT_EQ(ObdRecordKind::cell(obd.front(), 2, 0),
        QDate(2024, 5, 17).toString(QStringLiteral("yyyy/MM/dd")).toStdString());

    const std::vector<_FLASH_SAVE_VALUE_STRUCT> flash = demoFlashDataRecords({ &seoul, &gangnam });
    EXPECT_GE(flash.size(), std::size_t((seoul.lengthSeconds() + gangnam.lengthSeconds()) / 10));
    EXPECT_EQ(FlashRecordKind::cell(flash.back(), 2, 0), "2024/05/18");
    // The top speed may fall only where the day changes.
    for (std::size_t row = 1; row < flash.size(); ++row)
        EXPECT_TRUE(flash[row].max_speed >= flash[row - 1].max_speed || flash[row].day != flash[row - 1].day);
}
