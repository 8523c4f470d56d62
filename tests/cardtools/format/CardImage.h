#pragma once

#include "TRVCardFormatter.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Disk images standing for the card: sparse files, read and written with the real FAT tools.
namespace cardimage {

// A sparse file of the given size.
bool makeSparse(const QString &path, std::uint64_t size);
// The first sector.
QByteArray bootSector(const QString &path);
// Exit status of `fsck.fat -n`.
int fsckStatus(const QString &path);
// The FAT volume label of the boot sector, blanks cut.
QString label(const QString &path);
// mtools: put a file at the image's root, read one back (null when missing).
bool putFile(const QString &image, const QString &name, const QByteArray &data);
QByteArray getFile(const QString &image, const QString &name);
// Data clusters of the FAT32 boot sector's layout (0 when it is not one).
std::uint64_t clusterCount(const QString &path);
// A FAT32 image of the given size holding config.bin with the given bytes.
bool makeCardWithSettings(const QString &path, std::uint64_t size, const QByteArray &settings);
// 500 bytes that no default record has.
QByteArray sampleSettings();
// The settings layer's writer of a default record, as the viewer and the tool hand it over.
TRVDefaultSettingsWriter defaultSettingsWriter();

} // namespace cardimage
