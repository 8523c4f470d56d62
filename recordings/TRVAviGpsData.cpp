/*
 * Wraps a copy of a raw fix, a default one for null.
 */
#include "TRVAviGpsData.h"

TRVAviGpsData TRVAviGpsData::aviGpsDataWithData(const Record *record)
{
    return record ? TRVAviGpsData(*record) : TRVAviGpsData();
}
