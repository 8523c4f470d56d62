// torva-udisks2-standin ADDRESS FIXTURE.json [DELAY_MS]: serves UDisks2StandIn on the bus at ADDRESS
// and prints "ready" once the service name is taken.
#include "UDisks2StandIn.h"

#include <QCoreApplication>
#include <QDBusConnection>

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
        || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &standIn,
                                      QDBusConnection::SubPath)) {
        std::fputs("cannot serve on the bus\n", stderr);
        return 1;
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
