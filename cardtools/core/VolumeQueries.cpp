/*
 * Filters the service's mounted volumes and picks the camera's card among them. The USB queries
 * share one filter, usbVolumes, so they agree on what counts; removableVolumeURLs goes round it
 * and takes removable volumes on any bus. A query asks the service once and works on that one
 * answer, but two queries in a row may disagree when a card comes or goes between them.
 */
#include "VolumeQueries.h"

#include "TRVLog.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

const QString kCardName = QStringLiteral("TORVA");
const QString kSettingsFileName = QStringLiteral("config.bin");

// A card in a laptop's own SD slot serves as well as one in a USB reader.
bool isCardReaderBus(const QString &protocol)
{
    // Case matters here: mountedVolumesFromObjects turns "usb" into "USB" and leaves "sdio" as it
    // is.
    return protocol == QLatin1String("USB") || protocol == QLatin1String("sdio");
}

QList<MountedVolume> usbVolumes(const VolumeService &service)
{
    QList<MountedVolume> usb;
    const QList<MountedVolume> volumes = service.mountedVolumes();
    for (const MountedVolume &volume : volumes) {
        if (volume.removable && isCardReaderBus(volume.protocol))
            usb.append(volume);
    }
    return usb;
}

} // namespace

QList<QUrl> removableVolumeURLs(const VolumeService &service)
{
    QList<QUrl> urls;
    const QList<MountedVolume> volumes = service.mountedVolumes();
    for (const MountedVolume &volume : volumes) {
        if (volume.removable)
            urls.append(QUrl::fromLocalFile(volume.mountPath));
    }
    return urls;
}

QList<QUrl> usbVolumeURLs(const VolumeService &service)
{
    QList<QUrl> urls;
    const QList<MountedVolume> volumes = usbVolumes(service);
    for (const MountedVolume &volume : volumes)
        urls.append(QUrl::fromLocalFile(volume.mountPath));
    return urls;
}

QList<ZNUSBDiskEntity> usbDiskEntities(const VolumeService &service)
{
    QList<ZNUSBDiskEntity> entities;
    const QList<MountedVolume> volumes = usbVolumes(service);
    for (const MountedVolume &volume : volumes) {
        if (volume.deviceFile.isEmpty())
            continue; // the disk commands could not address it
        TRVLog() << volume.mountPath;
        entities.append(
            ZNUSBDiskEntity(volume.volumeName, QUrl::fromLocalFile(volume.mountPath), volume.deviceFile,
                volume.deviceModel, volume.size, volume.writable, volume.mediaWhole, volume.key));
    }
    return entities;
}

QUrl findUSBVolumeContainingFile(const QString &fileName, const VolumeService &service)
{
    const QList<QUrl> urls = usbVolumeURLs(service);
    for (const QUrl &url : urls) {
        // A folder of that name counts too, as exists does not ask for a regular file. An absolute
        // fileName would bypass the volume, because QDir::filePath returns it unchanged.
        if (QFileInfo::exists(QDir(url.toLocalFile()).filePath(fileName)))
            return url;
    }
    return QUrl();
}

std::optional<ZNUSBDiskEntity> findCardVolumeIn(const QList<ZNUSBDiskEntity> &entities)
{
    using Test = std::function<bool(const ZNUSBDiskEntity &)>;
    // The comparison is exact, so a volume labelled "Torva" does not count as named.
    const auto named = [](const ZNUSBDiskEntity &e) { return e.volumeName() == kCardName; };
    const auto holdsSettings = [](const ZNUSBDiskEntity &e) {
        return QFileInfo::exists(QDir(e.mountedURL().toLocalFile()).filePath(kSettingsFileName));
    };
    const Test passes[] = {
        [&](const ZNUSBDiskEntity &e) { return named(e) && e.writable() && holdsSettings(e); },
        [&](const ZNUSBDiskEntity &e) { return named(e) && e.writable(); },
        named,
        [](const ZNUSBDiskEntity &e) { return e.writable(); },
        [](const ZNUSBDiskEntity &) { return true; },
    };
    // Tests are the outer loop so that a better match late in the list beats a weaker one before
    // it. With a writable "DATA" first and a read-only "TORVA" second, the third test picks
    // "TORVA" before the fourth could pick "DATA". With the loops swapped, the last test would
    // always accept the first entry.
    for (const Test &pass : passes) {
        for (const ZNUSBDiskEntity &entity : entities) {
            if (pass(entity))
                return entity;
        }
    }
    return std::nullopt;
}

std::optional<ZNUSBDiskEntity> findCardVolume(const VolumeService &service)
{
    return findCardVolumeIn(usbDiskEntities(service));
}
