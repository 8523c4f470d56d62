#include "ClusterSize.h"

namespace {

constexpr std::uint64_t kMinimumClusters = 65525;
constexpr std::uint64_t kReservedSectors = 32;
constexpr std::uint64_t kFatCount = 2;
constexpr std::uint64_t kSevenGiB = std::uint64_t(7) << 30;

// Bytes of a volume holding exactly the minimum number of clusters of the given size.
std::uint64_t smallestVolume(std::uint64_t sectorsPerCluster, std::uint64_t sectorSize)
{
    // Each FAT has four bytes for every cluster and for the two entries before the first.
    const std::uint64_t fatSectors = ((kMinimumClusters + 2) * 4 + sectorSize - 1) / sectorSize;
    return (kReservedSectors + kFatCount * fatSectors + kMinimumClusters * sectorsPerCluster) * sectorSize;
}

} // namespace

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

std::uint64_t minimumCardSize(int sectorSize)
{
    const std::uint64_t bytes = sectorSize > 0 ? std::uint64_t(sectorSize) : 512;
    const std::uint64_t small = smallestVolume(std::uint64_t(clusterSizeByVolumeSizeInKB(0)), bytes);
    if (small < kSevenGiB)
        return small;
    // Large sectors: no card below 7 GiB is big enough, and above it the clusters are larger.
    const std::uint64_t large = smallestVolume(std::uint64_t(clusterSizeByVolumeSizeInKB(kSevenGiB)), bytes);
    return large > kSevenGiB ? large : kSevenGiB;
}
