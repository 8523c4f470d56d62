/*
 * Finds which card a folder belongs to by taking its mounted volume from QStorageInfo and then
 * matching the volume's device against the links in /dev/disk/by-uuid.
 */
#include "CardIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

CardIdentity cardIdentityOf(const QString &sourceFolder)
{
    CardIdentity identity;
    const QStorageInfo storage(sourceFolder);
    // QStorageInfo accepts a path anywhere on a volume: /media/card/Normal gives the root
    // /media/card, which differs, so it gets no identity.
    if (!storage.isValid() || QDir(storage.rootPath()) != QDir(sourceFolder))
        return identity;
    const QString device = QString::fromLocal8Bit(storage.device());
    if (!device.startsWith(QStringLiteral("/dev/")))
        return identity; // tmpfs and the like: no card
    identity.volumeName = storage.name();
    // udev names each file system's id by a link to its device.
    QDirIterator ids(QStringLiteral("/dev/disk/by-uuid"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    const QString canonicalDevice = QFileInfo(device).canonicalFilePath();
    while (ids.hasNext()) {
        ids.next();
        if (QFileInfo(ids.filePath()).canonicalFilePath() == canonicalDevice) {
            identity.serial = ids.fileName();
            break;
        }
    }
    return identity;
}
