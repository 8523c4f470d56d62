/*
 * Sample records and a file writer shared by the record tests. The two functions return one fully
 * known record of each kind, which tests change or repeat and then pass to writeRecordFile(). Many
 * expected texts are derived from these values, so changing one here breaks the cell, CSV and
 * command tests.
 */
#pragma once

#include "DriveRecordFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include <vector>

namespace fixtures {

// A record of the day the demo drive starts, all readings present.
inline _OBD_SAVE_VALUE_STRUCT obdRecord()
{
    // The braces zero every field, so one left out below has a known value.
    _OBD_SAVE_VALUE_STRUCT r {};
    r.seq = 7;
    r.year = 124, r.month = 5, r.day = 17, r.hour = 8, r.minute = 25, r.second = 10, r.yoil = 5;
    r.latInt = 3735, r.latFrac = 1234, r.lonInt = 12701, r.lonFrac = 50;
    r.gps_speed = 58, r.cur_speed = 60, r.rpm = 2500, r.driving_distance = 123456, r.battery = 12600;
    r.acp = 30, r.fbk = 0, r.rll = 0, r.lll = 1, r.swa = -45, r.sbt = 1, r.gel = 40, r.gep = 4, r.sbk = 0;
    r.tpa = 20, r.abt = 2150, r.x = 64, r.y = -256, r.z = 0;
    return r;
}

inline _FLASH_SAVE_VALUE_STRUCT flashRecord()
{
    _FLASH_SAVE_VALUE_STRUCT r {};
    r.seq = 3, r.yoil = 6, r.value = 1;
    r.year = 124, r.month = 5, r.day = 18, r.hour = 18, r.minute = 12, r.second = 0;
    r.latInt = 3729, r.latFrac = 8123, r.lonInt = 12701, r.lonFrac = 6543;
    r.cur_speed = 42, r.driving_distance = 1234, r.max_speed = 77;
    r.x = 64, r.y = -256, r.z = 256, r.battery = 125, r.TTC = 5, r.DTC = -125;
    return r;
}

// cutAt is the number of bytes to keep, header included, and -1 keeps them all. The header goes on
// counting every record.
template <typename Record>
QString writeRecordFile(const QString &path, const std::vector<Record> &records, qsizetype cutAt = -1)
{
    QByteArray bytes = driveRecordFileBytes(records);
    if (cutAt >= 0)
        bytes.truncate(cutAt);
    // QFile creates no folders, so a path such as DrvInfo/torva_000.drv needs its parent made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace fixtures
