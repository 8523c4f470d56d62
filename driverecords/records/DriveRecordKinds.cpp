/*
 * Tells what each kind of drive record shows: a table of column titles and widths, and a switch
 * that turns one field of a record into the text of one cell. Table and switch are joined by
 * position alone: entry n of kColumns heads what case n of cell returns, so a column inserted or
 * moved in one must be inserted or moved in the other, and kColumnCount must follow. The
 * formatting is left to the helpers in cells; a case just picks the field and the rule for it.
 */
#include "DriveRecordKinds.h"

#include "TRVTexts.h"

// The key wins when an entry has both texts; an entry with neither gives an empty title, because
// QLatin1String takes null as an empty string.
QString driveRecordColumnTitle(const DriveRecordColumn &column)
{
    return column.titleKey ? trText(column.titleKey) : QLatin1String(column.titleText);
}

// An entry too many does not compile, but one too few does: std::array fills the rest with null
// titles and width 0.
const std::array<DriveRecordColumn, ObdRecordKind::kColumnCount> ObdRecordKind::kColumns { {
    { "setting.obdata.index", nullptr, 38 },
    { "setting.obdata.seq", nullptr, 38 },
    { "setting.obdata.date", nullptr, 86 },
    { "setting.obdata.time", nullptr, 72 },
    { "setting.obdata.yoil", nullptr, 70 },
    { "setting.obdata.lat", nullptr, 64 },
    { "setting.obdata.lon", nullptr, 72 },
    { "setting.obdata.cur_speed", nullptr, 60 },
    { "setting.obdata.gps_speed", nullptr, 60 },
    { "setting.obdata.rpm", nullptr, 60 },
    { "setting.obdata.driving_distance", nullptr, 68 },
    { "setting.obdata.battery", nullptr, 60 },
    { "setting.obdata.acp", nullptr, 50 },
    { "setting.obdata.fbk", nullptr, 66 },
    { "setting.obdata.rll", nullptr, 66 },
    { "setting.obdata.lll", nullptr, 66 },
    { "setting.obdata.swa", nullptr, 66 },
    { "setting.obdata.sbt", nullptr, 70 },
    { "setting.obdata.gel", nullptr, 70 },
    { "setting.obdata.gep", nullptr, 70 },
    { "setting.obdata.sbk", nullptr, 70 },
    { "setting.obdata.tpa", nullptr, 70 },
    { "setting.obdata.abt", nullptr, 60 },
    { nullptr, "X", 60 },
    { nullptr, "Y", 60 },
    { nullptr, "Z", 60 },
} };

// The order parts from the OBD table at index 7: distance comes before speed here, and the axes
// sit at 11 to 13 rather than at 23 to 25.
const std::array<DriveRecordColumn, FlashRecordKind::kColumnCount> FlashRecordKind::kColumns { {
    { "setting.flashdata.index", nullptr, 38 },
    { "setting.flashdata.seq", nullptr, 38 },
    { "setting.flashdata.date", nullptr, 86 },
    { "setting.flashdata.time", nullptr, 72 },
    { "setting.flashdata.yoil", nullptr, 70 },
    { "setting.flashdata.lat", nullptr, 64 },
    { "setting.flashdata.lon", nullptr, 72 },
    { "setting.flashdata.driving_distance", nullptr, 60 },
    { "setting.flashdata.cur_speed", nullptr, 60 },
    { "setting.flashdata.max_speed", nullptr, 60 },
    { "setting.flashdata.value", nullptr, 48 },
    { nullptr, "X", 48 },
    { nullptr, "Y", 48 },
    { nullptr, "Z", 48 },
    { "setting.flashdata.battery", nullptr, 60 },
    { nullptr, "TTC", 60 },
    { nullptr, "DTC", 60 },
} };

// Only column 0 uses row. A column outside 0 to 25 reaches the default and gives a default
// CellText.
CellText ObdRecordKind::cell(const Record &r, int column, qint64 row)
{
    using namespace cells;
    // One line per column, as the table of columns reads.
    // clang-format off
    switch (column) {
    case 0: return integer(row + 1);
    case 1: return integer(r.seq);
    case 2: return date(r.year, r.month, r.day);
    case 3: return time(r.hour, r.minute, r.second);
    case 4: return dayOfWeek(r.yoil);
    case 5: return latitude(r.latInt, r.latFrac);
    case 6: return longitude(r.lonInt, r.lonFrac);
    case 7: return ruleA(r.cur_speed);
    case 8: return ruleA(r.gps_speed);
    case 9: return ruleA(r.rpm);
    // 1000.0 is the metres in a kilometre here and the millivolts in a volt for the battery below:
    // 12600 mV is 12.6 V.
    case 10: return scaledOrMissing(r.driving_distance, 1000.0);
    case 11: return scaledOrMissing(r.battery, 1000.0);
    case 12: return ruleA(r.acp);
    case 13: return ruleB(r.fbk);
    case 14: return ruleB(r.rll);
    case 15: return ruleB(r.lll);
    case 16: return unlessNoReading(r.swa);
    case 17: return ruleB(r.sbt);
    case 18: return positiveOrMissing(r.gel);
    case 19: return gear(r.gep);
    case 20: return offOn(r.sbk);
    case 21: return ruleA(r.tpa);
    // The field counts hundredths, so 2550 stands for 25.5 degrees.
    case 22: return hundredthsUnlessNoReading(r.abt);
    case 23: return ruleC(r.x);
    case 24: return ruleC(r.y);
    case 25: return ruleC(r.z);
    default: return {};
    }
    // clang-format on
}

// Fields of the same name follow other rules than in the OBD kind: the speed is a plain integer
// here but goes through ruleA there, and the battery has ruleT in place of a scale of 1000. Do not
// copy a case from one switch to the other.
CellText FlashRecordKind::cell(const Record &r, int column, qint64 row)
{
    using namespace cells;
    // One line per column, as the table of columns reads.
    // clang-format off
    switch (column) {
    case 0: return integer(row + 1);
    case 1: return integer(r.seq);
    case 2: return date(r.year, r.month, r.day);
    case 3: return time(r.hour, r.minute, r.second);
    case 4: return dayOfWeek(r.yoil);
    case 5: return latitude(r.latInt, r.latFrac);
    case 6: return longitude(r.lonInt, r.lonFrac);
    // Counted in tenths here, not in metres as in an OBD record: 1234 stands for 123.4.
    case 7: return tenths(r.driving_distance);
    case 8: return integer(r.cur_speed);
    case 9: return integer(r.max_speed);
    case 10: return fixState(r.value);
    case 11: return ruleC(r.x);
    case 12: return ruleC(r.y);
    case 13: return ruleC(r.z);
    case 14: return ruleT(r.battery);
    case 15: return ruleT(r.TTC);
    case 16: return ruleT(r.DTC);
    default: return {};
    }
    // clang-format on
}
