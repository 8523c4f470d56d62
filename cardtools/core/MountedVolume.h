#pragma once

#include <QString>

#include <cstdint>

// What the volume service tells about one mounted filesystem.
struct MountedVolume
{
    QString key; // object path of the filesystem's block device
    QString mountPath; // first mount point
    QString volumeName; // filesystem label, may be empty
    QString deviceFile; // "/dev/sdb1"; empty when the service names none
    QString deviceModel; // drive model, may be empty
    QString protocol; // "USB" for a drive on the USB bus, else the bus name as the service gives it
    std::uint64_t size = 0;
    bool removable = false;
    bool writable = false;
    bool mediaWhole = false; // the filesystem lies on the whole media, not on a partition
};
