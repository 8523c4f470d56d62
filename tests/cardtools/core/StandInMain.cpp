// torva-udisks2-standin ADDRESS FIXTURE.json [DELAY_MS]: serves UDisks2StandIn on the bus at ADDRESS
// and prints "ready" once the service name is taken. Each line "announce" on its input sends the
// change signals for the fixture's edits since the last one, then prints "announced".
#include "UDisks2StandIn.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: torva-udisks2-standin ADDRESS FIXTURE.json [DELAY_MS]\n", stderr);
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(args.at(1), QStringLiteral("standin"));
    UDisks2StandIn standIn(args.at(2), args.size() > 3 ? args.at(3).toInt() : 0);
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))
        || !bus.registerVirtualObject(
            QStringLiteral("/org/freedesktop/UDisks2"), &standIn, QDBusConnection::SubPath)) {
        std::fputs("cannot serve on the bus\n", stderr);
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "announce") {
                standIn.announceChanges(bus);
                bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("GetId")));
                std::fputs("announced\n", stdout);
                std::fflush(stdout);
            }
        }
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
