#pragma once

#include "VolumeService.h"

#include <QDBusConnection>

#include <atomic>

// Volumes as UDisks2 describes them, asked over D-Bus with blocking calls; usable from any thread.
class UDisks2Client : public VolumeService
{
public:
    explicit UDisks2Client(const QDBusConnection &bus, int timeoutMs = 5000);

    // The bus named by the environment variable TORVA_UDISKS_BUS_ADDRESS when it is set (a private
    // bus for tests and demos), else the system bus.
    static QDBusConnection defaultBus();

    QList<MountedVolume> mountedVolumes() const override;
    bool setVolumeLabel(const QString &key, const QString &label, QString *error) const override;

private:
    void reportUnavailable(const QString &why) const;

    QDBusConnection m_bus;
    int m_timeoutMs;
    mutable std::atomic_bool m_reported{false};
};
