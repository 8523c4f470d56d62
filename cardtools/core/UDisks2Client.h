#pragma once

#include "VolumeService.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>

#include <atomic>

// Volumes as UDisks2 describes them, asked over D-Bus with blocking calls, each bounded in time;
// usable from any thread.
class UDisks2Client : public VolumeService
{
public:
    // busFailure: why the bus could not be reached, said when a query finds it disconnected.
    explicit UDisks2Client(const QDBusConnection &bus, int timeoutMs = 5000, const QString &busFailure = {});

    // The bus named by the environment variable TORVA_UDISKS_BUS_ADDRESS when it is set (a private
    // bus for tests and demos), else the system bus. A bus that does not answer within a few seconds
    // is not connected at all (a disconnected connection, with the reason in *failure).
    static QDBusConnection defaultBus(QString *failure = nullptr);

    QList<MountedVolume> mountedVolumes() const override;
    bool setVolumeLabel(const QString &key, const QString &label, QString *error) const override;
    QString unavailableReason() const override;

private:
    // Every call of the client goes through here, so that none waits without a bound.
    QDBusMessage callWithTimeout(const QDBusMessage &call, int timeoutMs) const;
    void reportUnavailable(const QString &why) const;
    void reportAvailable() const;

    QDBusConnection m_bus;
    int m_timeoutMs;
    QString m_busFailure;
    mutable std::atomic_bool m_reported { false };
    mutable QMutex m_reasonLock;
    mutable QString m_reason;
};
