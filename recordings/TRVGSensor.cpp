/*
 * Overwrites all three axis values with those of another reading.
 */
#include "TRVGSensor.h"

void TRVGSensor::updateFromObject(const TRVGSensor &other)
{
    m_x = other.m_x;
    m_y = other.m_y;
    m_z = other.m_z;
}
