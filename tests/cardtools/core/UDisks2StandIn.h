#pragma once

#include "UDisks2Objects.h"

#include <QDBusVirtualObject>
#include <QString>

// A small UDisks2 for tests: answers ObjectManager.GetManagedObjects from a JSON file that is read
// afresh on every call, and Filesystem.SetLabel by writing the new label back into that file. A
// filesystem with "NeedsAuthorization" true refuses a caller that asks for no user interaction and
// leaves any other caller waiting, as for a password prompt.
//
// File: {"objects": {PATH: {INTERFACE: {PROPERTY: VALUE}}}}. Known properties get UDisks2's types
// (Device "ay", MountPoints "aay", Size "t", Drive "o", Number "u"); a value of another JSON type is
// sent as it stands, which lets tests send mistyped properties.
//
// announceChanges compares the file with what was last announced (the file at start) and sends the
// signals UDisks2 sends for the difference: InterfacesAdded, InterfacesRemoved, and PropertiesChanged
// of a filesystem whose MountPoints changed.
class UDisks2StandIn : public QDBusVirtualObject
{
    Q_OBJECT
public:
    UDisks2StandIn(const QString &fixturePath, int replyDelayMs, QObject *parent = nullptr);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    void announceChanges(const QDBusConnection &connection);

private:
    void replyManagedObjects(const QDBusMessage &message, const QDBusConnection &connection);
    void setLabel(const QDBusMessage &message, const QDBusConnection &connection);

    UDisks2ManagedObjects m_announced;
    QString m_fixturePath;
    int m_replyDelayMs;
};
