/*
 * Turns the object tree UDisks2 returns into a flat list of mounted volumes. UDisks2Client
 * registers the map types in its constructor and passes each decoded reply to
 * mountedVolumesFromObjects, which joins a filesystem object with the drive object that its block
 * names. Properties are read through small typed helpers that give an empty, zero or false value
 * instead of failing, so one odd property does not cost the whole list.
 */
#include "UDisks2Objects.h"

#include <QByteArrayList>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>

#include <mutex>

namespace {

const QString kBlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kDriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kFilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kPartitionInterface = QStringLiteral("org.freedesktop.UDisks2.Partition");

// Values of an unexpected type count as missing.
QString stringValue(const QVariantMap &properties, const QString &name)
{
    const QVariant value = properties.value(name);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

bool boolValue(const QVariantMap &properties, const QString &name)
{
    // A missing property and one of the wrong type both give false. A caller for whom that is the
    // risky answer, as with ReadOnly below, has to read the variant itself.
    const QVariant value = properties.value(name);
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

std::uint64_t uint64Value(const QVariantMap &properties, const QString &name)
{
    const QVariant value = properties.value(name);
    // QtDBus delivers the D-Bus type t as qulonglong and u as uint; both fit 64 bits without loss.
    // A signed number or a text gives 0.
    if (value.metaType() == QMetaType::fromType<qulonglong>()
        || value.metaType() == QMetaType::fromType<uint>())
        return value.toULongLong();
    return 0;
}

QString pathValue(const QVariantMap &properties, const QString &name)
{
    const QVariant value = properties.value(name);
    return value.metaType() == QMetaType::fromType<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path()
                                                                      : QString();
}

// UDisks2 sends file names as NUL-terminated byte strings.
QString fileNameFromBytes(QByteArray bytes)
{
    // Cuts at the first NUL, so the ten bytes of "/dev/sdb1" and its terminator become the
    // nine-character name; a NUL left in would spoil later comparisons. Bytes without a NUL are
    // taken whole.
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QFile::decodeName(bytes);
}

QString byteStringValue(const QVariantMap &properties, const QString &name)
{
    const QVariant value = properties.value(name);
    return value.metaType() == QMetaType::fromType<QByteArray>() ? fileNameFromBytes(value.toByteArray())
                                                                 : QString();
}

QStringList byteStringListValue(const QVariantMap &properties, const QString &name)
{
    const QVariant value = properties.value(name);
    // QtDBus leaves an array of byte arrays undecoded as a QDBusArgument. Its signature is checked
    // before streaming, because reading another shape as a list would fail.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return {};
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("aay"))
        return {};
    QByteArrayList list;
    argument >> list;
    QStringList names;
    for (const QByteArray &bytes : std::as_const(list)) {
        const QString fileName = fileNameFromBytes(bytes);
        // Dropping empty names means that a non-empty list has a usable first entry, which
        // mountedVolumesFromObjects relies on.
        if (!fileName.isEmpty())
            names.append(fileName);
    }
    return names;
}

} // namespace

void registerUDisks2Types()
{
    static std::once_flag once;
    // Later callers wait until the first has registered all three types, so none goes on with half
    // of them.
    std::call_once(once, [] {
        qDBusRegisterMetaType<QByteArrayList>();
        qDBusRegisterMetaType<UDisks2InterfaceMap>();
        qDBusRegisterMetaType<UDisks2ManagedObjects>();
    });
}

QList<MountedVolume> mountedVolumesFromObjects(const UDisks2ManagedObjects &objects)
{
    QList<MountedVolume> volumes;
    // QMap iterates in key order, which gives the list its order by object path.
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const UDisks2InterfaceMap &interfaces = it.value();
        if (!interfaces.contains(kFilesystemInterface) || !interfaces.contains(kBlockInterface))
            continue;
        const QStringList mountPoints
            = byteStringListValue(interfaces.value(kFilesystemInterface), QStringLiteral("MountPoints"));
        if (mountPoints.isEmpty())
            continue;
        const QVariantMap block = interfaces.value(kBlockInterface);
        // No drive (loop devices, a drive that went away): nothing to tell about it.
        const QString drivePath = pathValue(block, QStringLiteral("Drive"));
        if (drivePath.isEmpty())
            continue;
        // The drive is another object in the same map. UDisks2 gives "/" for a block without a
        // drive; that path is not empty, so this lookup turns it away rather than the check above.
        const auto driveObject = objects.constFind(QDBusObjectPath(drivePath));
        if (driveObject == objects.cend() || !driveObject.value().contains(kDriveInterface))
            continue;
        const QVariantMap drive = driveObject.value().value(kDriveInterface);

        MountedVolume volume;
        volume.key = it.key().path();
        // A filesystem mounted in several places is known by its first mount point alone.
        volume.mountPath = mountPoints.first();
        volume.volumeName = stringValue(block, QStringLiteral("IdLabel"));
        volume.deviceFile = byteStringValue(block, QStringLiteral("Device"));
        volume.deviceModel = stringValue(drive, QStringLiteral("Model"));
        const QString bus = stringValue(drive, QStringLiteral("ConnectionBus"));
        // Only "usb" is respelled; "sdio" and the rest pass unchanged, and isCardReaderBus
        // compares with exactly these spellings.
        volume.protocol = bus == QLatin1String("usb") ? QStringLiteral("USB") : bus;
        volume.size = uint64Value(block, QStringLiteral("Size"));
        volume.removable = boolValue(drive, QStringLiteral("Removable"))
            || boolValue(drive, QStringLiteral("MediaRemovable"));
        // Without a ReadOnly value we do not know that writing is safe.
        const QVariant readOnly = block.value(QStringLiteral("ReadOnly"));
        volume.writable = readOnly.metaType() == QMetaType::fromType<bool>() && !readOnly.toBool();
        // No Partition interface means the filesystem has the whole device, as /dev/sdb against
        // /dev/sdb1. TRVCardFormatter::unmount then looks for mounted partitions as well.
        volume.mediaWhole = !interfaces.contains(kPartitionInterface);
        volumes.append(volume);
    }
    return volumes;
}
