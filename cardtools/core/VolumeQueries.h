#pragma once

#include "VolumeService.h"
#include "ZNUSBDiskEntity.h"

#include <QList>
#include <QUrl>

#include <optional>

// Queries over the mounted volumes. Each asks the service afresh and keeps nothing between calls;
// safe on any thread.

// Mount points of the removable volumes.
QList<QUrl> removableVolumeURLs(const VolumeService &service = volumeService());

// Mount points of the removable volumes on a USB device or in a built-in SD slot ("sdio"); the
// other "USB" queries below count the same volumes.
QList<QUrl> usbVolumeURLs(const VolumeService &service = volumeService());

// One record per USB volume that has a device file, in the order of the removable volumes.
QList<ZNUSBDiskEntity> usbDiskEntities(const VolumeService &service = volumeService());

// Mount point of the first USB volume holding fileName (relative to the volume root); empty when none.
QUrl findUSBVolumeContainingFile(const QString &fileName, const VolumeService &service = volumeService());

// The camera's card among the USB volumes; see findCardVolumeIn for the order of preference.
std::optional<ZNUSBDiskEntity> findCardVolume(const VolumeService &service = volumeService());

// The first entry, by preference: named "TORVA", writable and holding "config.bin"; named "TORVA" and
// writable; named "TORVA"; writable; any. None for an empty list.
std::optional<ZNUSBDiskEntity> findCardVolumeIn(const QList<ZNUSBDiskEntity> &entities);
