#pragma once

#include "TRVBlackBoxData.h"
#include "TelemetrySample.h"

#include <QVector>

// Fills a store through the real reader from a telemetry track made by the writer.
void loadStore(TRVBlackBoxData &store, const QVector<TelemetrySample> &samples);

// A fix in the camera's form: ddmm.mmmm with hemisphere letters.
TelemetrySample fix(
    double latitude, char ns, double longitude, char ew, double speed = 0.0, std::uint8_t unit = 0);
