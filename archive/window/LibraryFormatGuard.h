#pragma once

#include "ZNUSBDiskEntity.h"

#include <functional>

// Makes the format window check the card against the library of the program setting, and call
// backUpFirst when the user would rather back the card up first.
void installLibraryFormatGuard(const std::function<void(const ZNUSBDiskEntity &)> &backUpFirst);
