#pragma once

#include <cstdint>

// Sectors per cluster the camera wants for a card of the given size in bytes: 32 below 7 GiB, else
// 128. The formatting command takes this number as it stands.
long clusterSizeByVolumeSizeInKB(std::uint64_t volumeSize);

// Bytes in one allocation unit: that many sectors of the device's sector size.
std::uint64_t allocationUnitBytes(long sectorsPerCluster, int sectorSize);

// The smallest card, in bytes, that the camera's layout (32 reserved sectors, two FATs, the clusters
// above) turns into a true FAT32, which needs at least 65525 clusters.
std::uint64_t minimumCardSize(int sectorSize = 512);
