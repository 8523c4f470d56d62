#pragma once

#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// What identifies a device file at one moment: a card swapped in the reader, or another disk that
// took over the name, shows a different identity.
struct TRVDeviceIdentity
{
    std::uint64_t number = 0; // the device number (or, for an image file, its inode)
    std::uint64_t size = 0; // bytes
    bool readOnly = false; // the kernel's read-only flag (a card's write-protect switch)

    bool operator==(const TRVDeviceIdentity &other) const
    {
        return number == other.number && size == other.size && readOnly == other.readOnly;
    }
    bool operator!=(const TRVDeviceIdentity &other) const { return !(*this == other); }
};

// The host's disk tools as the formatter uses them. The real one runs the commands with
// runShellScript and asks the kernel about block devices; tests give one that points the commands
// at a disk image.
class TRVDiskTools
{
public:
    virtual ~TRVDiskTools() = default;

    // Runs a command; the error record of runShellScript (empty on success).
    virtual QVariantMap run(const QStringList &arguments, bool withAdministratorPrivileges) const;

    // The block device behind deviceFile now; none when it is not a block device any more.
    virtual std::optional<TRVDeviceIdentity> deviceIdentity(const QString &deviceFile) const;

    // Logical sector size of the device, 512 when the kernel does not say.
    virtual int sectorSize(const QString &deviceFile) const;
};
