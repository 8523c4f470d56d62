#pragma once

#include "MountedVolume.h"

#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The reply of org.freedesktop.DBus.ObjectManager.GetManagedObjects: a{oa{sa{sv}}}.
using UDisks2InterfaceMap = QMap<QString, QVariantMap>;
using UDisks2ManagedObjects = QMap<QDBusObjectPath, UDisks2InterfaceMap>;

inline constexpr char kUDisks2ManagedObjectsSignature[] = "a{oa{sa{sv}}}";

// Registers the D-Bus types above; safe to call from any thread, any number of times.
void registerUDisks2Types();

// The mounted filesystems among the objects, ordered by object path. A filesystem whose block or drive
// is missing, or that has no mount point, is left out.
QList<MountedVolume> mountedVolumesFromObjects(const UDisks2ManagedObjects &objects);

Q_DECLARE_METATYPE(UDisks2InterfaceMap)
Q_DECLARE_METATYPE(UDisks2ManagedObjects)
