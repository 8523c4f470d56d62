#include "TRVDiskTools.h"

#include "ShellScript.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The device's folder in sysfs, found by its device number.
QString sysfsFolder(const QString &deviceFile, dev_t *number = nullptr)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(deviceFile).constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return {};
    if (number)
        *number = info.st_rdev;
    return QStringLiteral("/sys/dev/block/%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64).trimmed();
}

} // namespace

QVariantMap TRVDiskTools::run(const QStringList &arguments, bool withAdministratorPrivileges) const
{
    return runShellScript(arguments, withAdministratorPrivileges);
}

std::optional<TRVDeviceIdentity> TRVDiskTools::deviceIdentity(const QString &deviceFile) const
{
    dev_t number = 0;
    const QString folder = sysfsFolder(deviceFile, &number);
    if (folder.isEmpty())
        return std::nullopt;
    bool ok = false;
    // sysfs counts 512-byte sectors whatever the device's own sector size.
    const qulonglong sectors = readSmallFile(folder + QStringLiteral("/size")).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    TRVDeviceIdentity identity;
    identity.number = number;
    identity.size = sectors * 512;
    identity.readOnly = readSmallFile(folder + QStringLiteral("/ro")) == "1";
    return identity;
}

int TRVDiskTools::sectorSize(const QString &deviceFile) const
{
    const QString folder = sysfsFolder(deviceFile);
    if (folder.isEmpty())
        return 512;
    // A partition has no queue of its own; its disk's is one folder up.
    for (const QString &queue : { folder + QStringLiteral("/queue"), folder + QStringLiteral("/../queue") }) {
        bool ok = false;
        const int size = readSmallFile(queue + QStringLiteral("/logical_block_size")).toInt(&ok);
        if (ok && size > 0)
            return size;
    }
    return 512;
}
