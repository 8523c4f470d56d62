#pragma once

#include "DriveRecordLayout.h"

#include <vector>

class DemoDrive;

// The demo card's drive-record files, logged along its drives.

// One OBD record a second, with a few readings the car did not give (the files' "-").
std::vector<_OBD_SAVE_VALUE_STRUCT> demoObdRecords(const DemoDrive &drive);
// One flash-data record every ten seconds of each drive, in order.
std::vector<_FLASH_SAVE_VALUE_STRUCT> demoFlashDataRecords(const std::vector<const DemoDrive *> &drives);
