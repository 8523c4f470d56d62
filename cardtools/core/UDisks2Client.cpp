#include "UDisks2Client.h"

#include "BusProbe.h"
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
// How long the bus may take to let us in before it counts as silent.
constexpr int kBusProbeTimeoutMs = 3000;

QString describe(const QDBusMessage &reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

UDisks2Client::UDisks2Client(const QDBusConnection &bus, int timeoutMs, const QString &busFailure)
    : m_bus(bus)
    , m_timeoutMs(timeoutMs)
    , m_busFailure(busFailure)
{
    registerUDisks2Types();
}

QDBusConnection UDisks2Client::defaultBus(QString *failure)
{
    const QString address = qEnvironmentVariable("TORVA_UDISKS_BUS_ADDRESS");
    // Never hand a silent bus to Qt: its connection thread would hang in the handshake for good.
    if (const std::optional<QString> silent
        = busProbeFailure(address.isEmpty() ? systemBusAddress() : address, kBusProbeTimeoutMs)) {
        if (failure)
            *failure = *silent;
        return QDBusConnection(QStringLiteral("torva-unanswered-bus"));
    }
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(address, QStringLiteral("torva-udisks"));
}

QDBusMessage UDisks2Client::callWithTimeout(const QDBusMessage &call, int timeoutMs) const
{
    return m_bus.call(call, QDBus::Block, timeoutMs);
}

void UDisks2Client::reportUnavailable(const QString &why) const
{
    {
        const QMutexLocker lock(&m_reasonLock);
        m_reason = why;
    }
    // Said once until the service answers again, so a polling window does not flood the log.
    if (!m_reported.exchange(true))
        TRVWarn() << "no volumes from UDisks2:" << why;
}

void UDisks2Client::reportAvailable() const
{
    const QMutexLocker lock(&m_reasonLock);
    m_reason.clear();
    m_reported.store(false);
}

QString UDisks2Client::unavailableReason() const
{
    const QMutexLocker lock(&m_reasonLock);
    return m_reason;
}

QList<MountedVolume> UDisks2Client::mountedVolumes() const
{
    if (!m_bus.isConnected()) {
        const QString why = m_busFailure.isEmpty() ? m_bus.lastError().message() : m_busFailure;
        reportUnavailable(QStringLiteral("no D-Bus system bus (%1)").arg(why));
        return {};
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kManagerPath, kObjectManager, QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = callWithTimeout(call, m_timeoutMs);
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
    reportAvailable();
    return mountedVolumesFromObjects(objects);
}

bool UDisks2Client::setVolumeLabel(const QString &key, const QString &label, QString *error) const
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, key, kFilesystemInterface, QStringLiteral("SetLabel"));
    call << label << QVariantMap { { QStringLiteral("auth.no_user_interaction"), true } };
    const QDBusMessage reply = callWithTimeout(call, kSetLabelTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = describe(reply);
    return false;
}
