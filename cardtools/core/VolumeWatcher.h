#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

class QDBusMessage;

// Follows UDisks2's object changes on a bus: objects added or removed (a card reader's media coming
// or going) and mount points changing. A burst of notices (UDisks2 sends several for one card) gives
// one volumesChanged; the receiver asks the volume service afresh.
class VolumeWatcher : public QObject
{
    Q_OBJECT
public:
    explicit VolumeWatcher(const QDBusConnection &bus, QObject *parent = nullptr);

    // False when the bus could not be listened to (not connected): no changes will be told.
    bool isWatching() const { return m_watching; }

signals:
    void volumesChanged();

private slots:
    void objectsChanged(const QDBusMessage &message);
    void propertiesChanged(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    QTimer m_settle;
    bool m_watching = false;
};
