// Cell texts of both record tables, rule by rule, from records as the camera writes them.
#include "DriveRecordCells.h"
#include "DriveRecordFixtures.h"
#include "DriveRecordKinds.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace {

// Checks the text of single table cells for both record kinds. Each case takes a fresh fixture
// record, lets a lambda change the field under test, and compares the text of one column with the
// expected one; an empty lambda checks the fixture's own value. Further tests repeat a few cells
// under a German locale and pin the number of columns, on which the column indexes in the cases
// rest.
struct ObdCase
{
    std::function<void(_OBD_SAVE_VALUE_STRUCT &)> change;
    int column;
    const char *expected;
};

struct FlashCase
{
    std::function<void(_FLASH_SAVE_VALUE_STRUCT &)> change;
    int column;
    const char *expected;
};

// The row is fixed at 4, which is why column 0 reads "5". The view is copied into a string before
// the cell it came from is destroyed.
std::string obdCell(const ObdCase &c)
{
    _OBD_SAVE_VALUE_STRUCT r = fixtures::obdRecord();
    c.change(r);
    return std::string(ObdRecordKind::cell(r, c.column, 4).view());
}

// Works like obdCell(), but with row 0, so column 0 reads "1".
std::string flashCell(const FlashCase &c)
{
    _FLASH_SAVE_VALUE_STRUCT r = fixtures::flashRecord();
    c.change(r);
    return std::string(FlashRecordKind::cell(r, c.column, 0).view());
}

using Obd = _OBD_SAVE_VALUE_STRUCT;
using Flash = _FLASH_SAVE_VALUE_STRUCT;

} // namespace

TEST(ObdCells, ShowEachFieldByItsRule)
{
    // Scaled columns divide the stored integer: driving_distance 123456 / 1000 gives "123.5", abt
    // 2150 / 100 gives "21.5", and x 64 / 256 gives "+0.25". What counts as missing differs by
    // field: -1 for cur_speed, 9999 for swa and abt, 0 for gel and gep. A negative swa or abt is
    // still a reading. fbk shows 5 as ON, while sbk shows 2 as "-".
    const ObdCase cases[] = {
        { [](Obd &) {}, 0, "5" }, // row 4 counted from 1
        { [](Obd &) {}, 1, "7" },
        { [](Obd &) {}, 2, "2024/05/17" },
        { [](Obd &) {}, 3, "08:25:10" },
        { [](Obd &) {}, 4, "FRI" },
        { [](Obd &r) { r.yoil = 0; }, 4, "SUN" },
        { [](Obd &r) { r.yoil = 7; }, 4, "-" },
        { [](Obd &) {}, 5, "3735.1234" },
        { [](Obd &) {}, 6, "12701.0050" },
        { [](Obd &r) { r.latInt = 5, r.latFrac = 7; }, 5, "0005.0007" },
        { [](Obd &) {}, 7, "60" },
        { [](Obd &r) { r.cur_speed = -1; }, 7, "-" },
        { [](Obd &r) { r.gps_speed = 0; }, 8, "0" },
        { [](Obd &r) { r.rpm = -32768; }, 9, "-" },
        { [](Obd &) {}, 10, "123.5" },
        { [](Obd &r) { r.driving_distance = -1; }, 10, "-" },
        { [](Obd &r) { r.driving_distance = 1250; }, 10, "1.2" }, // 1.25 exactly: printf's even rounding
        { [](Obd &) {}, 11, "12.6" },
        { [](Obd &r) { r.battery = -5; }, 11, "-" },
        { [](Obd &r) { r.fbk = -1; }, 13, "-" },
        { [](Obd &r) { r.fbk = 0; }, 13, "OFF" },
        { [](Obd &r) { r.fbk = 5; }, 13, "ON" },
        { [](Obd &) {}, 15, "ON" },
        { [](Obd &) {}, 16, "-45" },
        { [](Obd &r) { r.swa = 9999; }, 16, "-" },
        { [](Obd &r) { r.sbt = -2; }, 17, "-" },
        { [](Obd &r) { r.gel = 0; }, 18, "-" },
        { [](Obd &) {}, 18, "40" },
        { [](Obd &r) { r.gep = 1; }, 19, "P" },
        { [](Obd &r) { r.gep = 2; }, 19, "R" },
        { [](Obd &r) { r.gep = 3; }, 19, "N" },
        { [](Obd &) {}, 19, "D" },
        { [](Obd &r) { r.gep = 0; }, 19, "-" },
        { [](Obd &) {}, 20, "OFF" },
        { [](Obd &r) { r.sbk = 1; }, 20, "ON" },
        { [](Obd &r) { r.sbk = 2; }, 20, "-" },
        { [](Obd &r) { r.tpa = -1; }, 21, "-" },
        { [](Obd &) {}, 22, "21.5" },
        { [](Obd &r) { r.abt = 9999; }, 22, "-" },
        { [](Obd &r) { r.abt = -250; }, 22, "-2.5" },
        { [](Obd &) {}, 23, "+0.25" },
        { [](Obd &) {}, 24, "-1.00" },
        { [](Obd &) {}, 25, "+0.00" },
        { [](Obd &r) { r.z = -1; }, 25, "-0.00" },
        { [](Obd &r) { r.seq = 4000000000u; }, 1, "4000000000" },
    };
    for (const ObdCase &c : cases)
        EXPECT_EQ(obdCell(c), c.expected) << "column " << c.column;
}

TEST(FlashCells, ShowEachFieldByItsRule)
{
    // The flash record scales differently: driving_distance, battery, TTC and DTC are all tenths,
    // so 1234 reads "123.4". Its numbers have no missing mark here: battery -32768 is printed as
    // "-3276.8" and cur_speed 65535 as it is. TTC is padded to four characters, hence the space in
    // " 0.5". DTC -5 must keep its sign, although its whole part is 0.
    const FlashCase cases[] = {
        { [](Flash &) {}, 0, "1" },
        { [](Flash &) {}, 1, "3" },
        { [](Flash &) {}, 2, "2024/05/18" },
        { [](Flash &) {}, 3, "18:12:00" },
        { [](Flash &) {}, 4, "SAT" },
        { [](Flash &r) { r.yoil = 9; }, 4, "-" },
        { [](Flash &) {}, 5, "3729.8123" },
        { [](Flash &) {}, 6, "12701.6543" },
        { [](Flash &) {}, 7, "123.4" },
        { [](Flash &r) { r.driving_distance = 4294967295u; }, 7, "429496729.5" },
        { [](Flash &r) { r.cur_speed = 65535; }, 8, "65535" },
        { [](Flash &) {}, 9, "77" },
        { [](Flash &) {}, 10, "A" },
        { [](Flash &r) { r.value = 2; }, 10, "F" },
        { [](Flash &r) { r.value = 0; }, 10, "V" },
        { [](Flash &r) { r.value = 3; }, 10, "V" },
        { [](Flash &) {}, 11, "+0.25" },
        { [](Flash &) {}, 12, "-1.00" },
        { [](Flash &) {}, 13, "+1.00" },
        { [](Flash &) {}, 14, "12.5" },
        { [](Flash &) {}, 15, " 0.5" },
        { [](Flash &r) { r.TTC = 0; }, 15, " 0.0" },
        { [](Flash &) {}, 16, "-12.5" },
        { [](Flash &r) { r.DTC = -5; }, 16, "-0.5" },
        { [](Flash &r) { r.DTC = 1234; }, 16, "123.4" },
        { [](Flash &r) { r.battery = -32768; }, 14, "-3276.8" },
    };
    for (const FlashCase &c : cases)
        EXPECT_EQ(flashCell(c), c.expected) << "column " << c.column;
}

TEST(DriveRecordCells, StayInTheCConventionsUnderAnotherLocale)
{
    // A default QLocale is a copy of the current default, kept to be put back at the end. The
    // checks between are EXPECT, not ASSERT, so a failing one does not skip the restoring.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // With nullptr setlocale() only asks for the name. It is copied into a string because the next
    // call may overwrite the buffer it returned.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // when installed; the texts must not follow it either way
    _OBD_SAVE_VALUE_STRUCT r = fixtures::obdRecord();
    // 1234567 / 1000 rounds to 1234.6, which German conventions would write with a decimal comma.
    r.driving_distance = 1234567;
    EXPECT_EQ(ObdRecordKind::cell(r, 10, 0).view(), "1234.6");
    EXPECT_EQ(ObdRecordKind::cell(r, 23, 0).view(), "+0.25");
    // Row 99999 gives six digits, enough for a group separator to show if one were added.
    EXPECT_EQ(ObdRecordKind::cell(r, 0, 99999).view(), "100000");
    std::setlocale(LC_ALL, cLocale.c_str());
    QLocale::setDefault(previous);
}

TEST(DriveRecordCells, ColumnsOfBothKinds)
{
    // The CSV tests rely on the same numbers: 26 columns make 25 commas in a line, and 17 make 16.
    EXPECT_EQ(driveRecordColumnTitles<ObdRecordKind>().size(), 26);
    EXPECT_EQ(driveRecordColumnTitles<FlashRecordKind>().size(), 17);
    EXPECT_EQ(driveRecordColumnTitles<ObdRecordKind>().last(), QStringLiteral("Z"));
    EXPECT_EQ(driveRecordColumnTitles<FlashRecordKind>().last(), QStringLiteral("DTC"));
    for (const QString &title :
        driveRecordColumnTitles<ObdRecordKind>() + driveRecordColumnTitles<FlashRecordKind>())
        EXPECT_FALSE(title.isEmpty());
}
