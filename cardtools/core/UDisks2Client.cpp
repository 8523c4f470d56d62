#include "UDisks2Client.h"

#include "TRVLog.h"
#include "UDisks2Objects.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kFilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// Relabelling runs while windows open and at start-up: it never asks for a password (a label that
// needs one stays as it is) and gives up quickly on a slow bus.
constexpr int kSetLabelTimeoutMs = 3000;

QString describe(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

UDisks2Client::UDisks2Client(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus)
    , m_timeoutMs(timeoutMs)
{
    registerUDisks2Types();
}

QDBusConnection UDisks2Client::defaultBus()
{
    const QString address = qEnvironmentVariable("TORVA_UDISKS_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(address, QStringLiteral("torva-udisks"));
}

void UDisks2Client::reportUnavailable(const QString &why) const
{
    // Said once until the service answers again, so a polling window does not flood the log.
    if (!m_reported.exchange(true))
        TRVWarn() << "no volumes from UDisks2:" << why;
}

QList<MountedVolume> UDisks2Client::mountedVolumes() const
{
    if (!m_bus.isConnected()) {
        reportUnavailable(QStringLiteral("no D-Bus system bus (%1)").arg(m_bus.lastError().message()));
        return {};
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kObjectManager,
                                                             QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        reportUnavailable(describe(reply));
        return {};
    }
    if (reply.signature() != QLatin1String(kUDisks2ManagedObjectsSignature) || reply.arguments().isEmpty()) {
        reportUnavailable(QStringLiteral("unexpected reply signature \"%1\"").arg(reply.signature()));
        return {};
    }
    UDisks2ManagedObjects objects;
    reply.arguments().first().value<QDBusArgument>() >> objects;
    m_reported.store(false);
    return mountedVolumesFromObjects(objects);
}

bool UDisks2Client::setVolumeLabel(const QString &key, const QString &label, QString *error) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, key, kFilesystemInterface,
                                                       QStringLiteral("SetLabel"));
    call << label << QVariantMap{ { QStringLiteral("auth.no_user_interaction"), true } };
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kSetLabelTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = describe(reply);
    return false;
}
