/*
 * Wraps a copy of a raw sample, all zeros for null.
 */
#include "TRVAviGSensorData.h"

TRVAviGSensorData TRVAviGSensorData::aviGSensorDataWithData(const Record *record)
{
    return record ? TRVAviGSensorData(*record) : TRVAviGSensorData();
}
