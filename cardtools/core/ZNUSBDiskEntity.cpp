/*
 * Stores the description handed to the constructor and renders it as one line of text.
 */
#include "ZNUSBDiskEntity.h"

#include "ByteSize.h"

ZNUSBDiskEntity::ZNUSBDiskEntity(const QString &volumeName, const QUrl &mountedURL,
    const QString &deviceFilePath, const QString &deviceModel, std::uint64_t volumeSize, bool writable,
    bool mediaWhole, const QString &key)
    : m_volumeName(volumeName)
    , m_mountedURL(mountedURL)
    , m_deviceFilePath(deviceFilePath)
    , m_deviceModel(deviceModel)
    , m_volumeSize(volumeSize)
    , m_writable(writable)
    , m_mediaWhole(mediaWhole)
    , m_key(key)
{ }

QString ZNUSBDiskEntity::displayString() const
{
    const bool hasModel = !m_deviceModel.isEmpty();
    // One call with five arguments fills the places in a single pass, so a "%1" inside a volume
    // name or model stays as text.
    return QStringLiteral("[%1] %2 %3%4%5")
        .arg(byteSizeString(m_volumeSize), m_volumeName, hasModel ? QStringLiteral("<") : QString(),
            hasModel ? m_deviceModel : QString(), hasModel ? QStringLiteral(">") : QString());
}
