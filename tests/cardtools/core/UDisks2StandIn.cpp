/*
 * Serves a JSON fixture as typed D-Bus objects. Method calls enter through handleMessage, which
 * passes them to the object listing or to the label change, and both go back to the file each
 * time. announceChanges works apart from the calls: it compares the file with the snapshot in
 * m_announced, sends signals for the difference and then moves the snapshot forward.
 */
#include "UDisks2StandIn.h"

#include "UDisks2Objects.h"

#include <QByteArrayList>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

namespace {

// A file that cannot be opened or parsed gives an empty object, which later reads as a service
// with no objects.
QJsonObject readFixture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// UDisks2 sends paths as byte arrays that include the closing zero byte, so "/dev/sdb1" goes out
// as 10 bytes.
QByteArray nulTerminated(const QString &text)
{
    return text.toUtf8() + '\0';
}

// The property name alone picks the D-Bus type, whichever interface it sits in. Each branch also
// requires the matching JSON type, so a Size of "big" falls through to the last line and is sent
// as a string.
QVariant typedValue(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Device") && value.isString())
        return nulTerminated(value.toString());
    if (name == QLatin1String("MountPoints") && value.isArray()) {
        QByteArrayList mountPoints;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &entry : array)
            mountPoints.append(nulTerminated(entry.toString()));
        return QVariant::fromValue(mountPoints);
    }
    // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53. The cast
    // makes the value go out as an unsigned 64-bit integer.
    if (name == QLatin1String("Size") && value.isDouble())
        return QVariant::fromValue(qulonglong(value.toDouble()));
    if (name == QLatin1String("Number") && value.isDouble())
        return QVariant::fromValue(uint(value.toDouble()));
    if (name == QLatin1String("Drive") && value.isString())
        return QVariant::fromValue(QDBusObjectPath(value.toString()));
    return value.toVariant();
}

UDisks2ManagedObjects objectsFromFixture(const QJsonObject &fixture)
{
    UDisks2ManagedObjects objects;
    const QJsonObject all = fixture.value(QStringLiteral("objects")).toObject();
    for (auto object = all.begin(); object != all.end(); ++object) {
        UDisks2InterfaceMap interfaces;
        const QJsonObject jsonInterfaces = object.value().toObject();
        for (auto iface = jsonInterfaces.begin(); iface != jsonInterfaces.end(); ++iface) {
            QVariantMap properties;
            const QJsonObject jsonProperties = iface.value().toObject();
            for (auto property = jsonProperties.begin(); property != jsonProperties.end(); ++property)
                properties.insert(property.key(), typedValue(property.key(), property.value()));
            interfaces.insert(iface.key(), properties);
        }
        objects.insert(QDBusObjectPath(object.key()), interfaces);
    }
    return objects;
}

} // namespace

UDisks2StandIn::UDisks2StandIn(const QString &fixturePath, int replyDelayMs, QObject *parent)
    : QDBusVirtualObject(parent)
    , m_fixturePath(fixturePath)
    , m_replyDelayMs(replyDelayMs)
{
    // QtDBus has to know the nested map types before a message can carry them.
    registerUDisks2Types();
    m_announced = objectsFromFixture(readFixture(m_fixturePath));
}

// Sends removals first, then, object by object, additions and mount point changes. Changes to
// other properties, such as IdLabel, produce no signal.
void UDisks2StandIn::announceChanges(const QDBusConnection &connection)
{
    const QString manager = QStringLiteral("/org/freedesktop/UDisks2");
    const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
    const QString filesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
    const QString mountPoints = QStringLiteral("MountPoints");
    const UDisks2ManagedObjects now = objectsFromFixture(readFixture(m_fixturePath));
    for (auto old = m_announced.cbegin(); old != m_announced.cend(); ++old) {
        // A path that has left the file yields an empty map here, so its interfaces are all
        // reported as gone.
        const UDisks2InterfaceMap current = now.value(old.key());
        QStringList gone;
        for (auto it = old.value().cbegin(); it != old.value().cend(); ++it)
            if (!current.contains(it.key()))
                gone << it.key();
        if (gone.isEmpty())
            continue;
        QDBusMessage signal
            = QDBusMessage::createSignal(manager, objectManager, QStringLiteral("InterfacesRemoved"));
        signal << QVariant::fromValue(old.key()) << gone;
        connection.send(signal);
    }
    for (auto object = now.cbegin(); object != now.cend(); ++object) {
        // For a new object this map is empty, and the signal then carries each of its interfaces
        // with their properties.
        const UDisks2InterfaceMap before = m_announced.value(object.key());
        UDisks2InterfaceMap added;
        for (auto it = object.value().cbegin(); it != object.value().cend(); ++it)
            if (!before.contains(it.key()))
                added.insert(it.key(), it.value());
        if (!added.isEmpty()) {
            QDBusMessage signal
                = QDBusMessage::createSignal(manager, objectManager, QStringLiteral("InterfacesAdded"));
            signal << QVariant::fromValue(object.key()) << QVariant::fromValue(added);
            connection.send(signal);
        }
        // The filesystem must exist on both sides. One that has just appeared already carried its
        // MountPoints in the InterfacesAdded signal above.
        if (before.contains(filesystem) && object.value().contains(filesystem)
            && before.value(filesystem).value(mountPoints)
                != object.value().value(filesystem).value(mountPoints)) {
            QDBusMessage signal = QDBusMessage::createSignal(object.key().path(),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
            const QVariantMap changed { { mountPoints,
                object.value().value(filesystem).value(mountPoints) } };
            // The last argument is the list of invalidated properties, left empty because the new
            // value is sent along.
            signal << filesystem << changed << QStringList();
            connection.send(signal);
        }
    }
    // Moving the snapshot forward keeps the next call from sending the same changes again.
    m_announced = now;
}

QString UDisks2StandIn::introspect(const QString &) const
{
    return QString();
}

// True means the call has been taken over, including its reply. False hands it back to QtDBus,
// which answers the caller with an error.
bool UDisks2StandIn::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.member() == QLatin1String("GetManagedObjects")
        && message.interface() == QLatin1String("org.freedesktop.DBus.ObjectManager")) {
        replyManagedObjects(message, connection);
        return true;
    }
    if (message.member() == QLatin1String("SetLabel")
        && message.interface() == QLatin1String("org.freedesktop.UDisks2.Filesystem")) {
        setLabel(message, connection);
        return true;
    }
    return false;
}

void UDisks2StandIn::replyManagedObjects(const QDBusMessage &message, const QDBusConnection &connection)
{
    // Tells the test that a query has arrived (for stopping the bus while it is pending).
    std::fputs("query\n", stdout);
    // Output to a pipe is buffered, so without the flush the waiting test would not see the line
    // in time.
    std::fflush(stdout);
    message.setDelayedReply(true);
    // The reply is built now and only its sending is delayed, so edits made to the file during the
    // delay do not show up in it.
    const QDBusMessage reply
        = message.createReply(QVariant::fromValue(objectsFromFixture(readFixture(m_fixturePath))));
    // The timer fires after this method has returned, so the lambda keeps its own connection
    // object instead of the caller's reference.
    QDBusConnection bus = connection;
    QTimer::singleShot(m_replyDelayMs, this, [bus, reply]() mutable { bus.send(reply); });
}

// Stores the new label in the fixture file, where the next GetManagedObjects call picks it up. No
// signal is sent from here.
void UDisks2StandIn::setLabel(const QDBusMessage &message, const QDBusConnection &connection)
{
    QJsonObject fixture = readFixture(m_fixturePath);
    QJsonObject objects = fixture.value(QStringLiteral("objects")).toObject();
    QJsonObject interfaces = objects.value(message.path()).toObject();
    const QString blockName = QStringLiteral("org.freedesktop.UDisks2.Block");
    // An unknown path gives an empty object and so ends here too, as does a drive, which has no
    // Filesystem interface.
    if (!interfaces.contains(QStringLiteral("org.freedesktop.UDisks2.Filesystem"))
        || message.arguments().isEmpty()) {
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.UDisks2.Error.Failed"), QStringLiteral("not a filesystem")));
        return;
    }
    // A filesystem marked "NeedsAuthorization" behaves as UDisks2 does for a caller without the
    // right: with "auth.no_user_interaction" it refuses at once, otherwise it waits for a password
    // prompt that never gets answered here.
    const QJsonObject filesystem
        = interfaces.value(QStringLiteral("org.freedesktop.UDisks2.Filesystem")).toObject();
    if (filesystem.value(QStringLiteral("NeedsAuthorization")).toBool()) {
        // The options map is the second argument and arrives still marshalled, hence the
        // qdbus_cast. Without it the options count as empty and the call is left waiting.
        const QVariantMap options = message.arguments().size() > 1
            ? qdbus_cast<QVariantMap>(message.arguments().at(1))
            : QVariantMap();
        if (options.value(QStringLiteral("auth.no_user_interaction")).toBool()) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"),
                QStringLiteral("Not authorized to perform operation")));
        } else {
            // Marking the reply as delayed stops QtDBus from sending one by itself, so the caller
            // waits until its own timeout.
            message.setDelayedReply(true);
        }
        return;
    }
    // Each value taken from a QJsonObject is a copy, so the change has to be put back level by
    // level, from the block up to the whole fixture.
    QJsonObject block = interfaces.value(blockName).toObject();
    block.insert(QStringLiteral("IdLabel"), message.arguments().first().toString());
    interfaces.insert(blockName, block);
    objects.insert(message.path(), interfaces);
    fixture.insert(QStringLiteral("objects"), objects);
    // The old file stays in place until commit, so a reader never meets a half-written one.
    QSaveFile file(m_fixturePath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(fixture).toJson());
        file.commit();
    }
    connection.send(message.createReply());
}
