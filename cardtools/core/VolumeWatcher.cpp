#include "VolumeWatcher.h"

#include "TRVLog.h"

#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// Long enough to gather the notices of one insertion, short enough to feel immediate.
constexpr int kSettleMs = 150;

} // namespace

VolumeWatcher::VolumeWatcher(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &VolumeWatcher::volumesChanged);
    if (!m_bus.isConnected())
        return;
    const bool added = m_bus.connect(kService, kManagerPath, kObjectManager,
        QStringLiteral("InterfacesAdded"), this, SLOT(objectsChanged(QDBusMessage)));
    const bool removed = m_bus.connect(kService, kManagerPath, kObjectManager,
        QStringLiteral("InterfacesRemoved"), this, SLOT(objectsChanged(QDBusMessage)));
    // Mounting and unmounting change a filesystem's MountPoints without adding any object. An empty
    // path listens to every object of the service.
    const bool mounts = m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"),
        this, SLOT(propertiesChanged(QDBusMessage)));
    m_watching = added && removed && mounts;
    if (!m_watching)
        TRVWarn() << "cannot follow UDisks2's volume changes:" << m_bus.lastError().message();
}

void VolumeWatcher::objectsChanged(const QDBusMessage &)
{
    m_settle.start();
}

void VolumeWatcher::propertiesChanged(const QDBusMessage &message)
{
    if (!message.arguments().isEmpty() && message.arguments().first().toString() == kFilesystem)
        m_settle.start();
}
