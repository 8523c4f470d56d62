#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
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

// An exclusive hold on one format target for as long as the object lives: another run, in this
// process or another, is refused meanwhile. For an image the descriptor is the image itself, open
// for reading and writing, and the tools are pointed at it rather than at the user's path.
class TRVTargetLock
{
public:
    explicit TRVTargetLock(int fd)
        : m_fd(fd)
    { }
    ~TRVTargetLock();
    TRVTargetLock(const TRVTargetLock &) = delete;
    TRVTargetLock &operator=(const TRVTargetLock &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

struct TRVLockResult
{
    std::shared_ptr<TRVTargetLock> lock; // null when the target is not held
    bool busy = false; // another run holds it
    QString error; // why it could not be held, when not busy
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

    // Holds the block device deviceFile against other format runs (a lock file named by its device
    // number, as a user without rights to the device can still take it).
    virtual TRVLockResult lockDevice(const QString &deviceFile) const;

    // Opens and holds the regular file at path, for reading and writing.
    static TRVLockResult lockImage(const QString &path);

    // Runs a FAT tool (mkfs.fat, mtools) on an image held by a lock: the program reaches the image as
    // imagePath(image), so no name of the user's is ever read by it. The environment leaves out the
    // user's mtools configuration. With output, the program's standard output lands there.
    // The error record as run() gives it.
    virtual QVariantMap runOnImage(
        const QStringList &arguments, const TRVTargetLock &image, QByteArray *output = nullptr) const;
    static QString imagePath(const TRVTargetLock &image);
};
