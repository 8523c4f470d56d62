#include "ClusterSize.h"

long clusterSizeByVolumeSizeInKB(std::uint64_t volumeSize)
{
    return (volumeSize >> 30) < 7 ? 32 : 128;
}

std::uint64_t allocationUnitBytes(long sectorsPerCluster, int sectorSize)
{
    if (sectorsPerCluster <= 0 || sectorSize <= 0)
        return 0;
    return std::uint64_t(sectorsPerCluster) * std::uint64_t(sectorSize);
}
