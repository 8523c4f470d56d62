#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>

// One mounted USB volume as it was when described; never changes afterwards.
class ZNUSBDiskEntity
{
public:
    ZNUSBDiskEntity(const QString &volumeName, const QUrl &mountedURL, const QString &deviceFilePath,
        const QString &deviceModel, std::uint64_t volumeSize, bool writable, bool mediaWhole,
        const QString &key);

    QString volumeName() const { return m_volumeName; }
    QUrl mountedURL() const { return m_mountedURL; }
    // The block device file ("/dev/sdb1") that the disk tools take.
    QString deviceFilePath() const { return m_deviceFilePath; }
    // Empty when the device reports no model.
    QString deviceModel() const { return m_deviceModel; }
    std::uint64_t volumeSize() const { return m_volumeSize; }
    bool writable() const { return m_writable; }
    bool mediaWhole() const { return m_mediaWhole; }
    // Where the media lives in the system's device registry (the UDisks2 object path).
    QString key() const { return m_key; }

    // "[size] name <model>", or "[size] name " without a model.
    QString displayString() const;

private:
    QString m_volumeName;
    QUrl m_mountedURL;
    QString m_deviceFilePath;
    QString m_deviceModel;
    std::uint64_t m_volumeSize;
    bool m_writable;
    bool m_mediaWhole;
    QString m_key;
};
