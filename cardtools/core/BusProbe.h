#pragma once

#include <QString>

#include <optional>

// A D-Bus daemon can accept a connection and then never answer; the D-Bus library would wait for it
// for ever while it authenticates, and with it every bus user of the process. The probe connects to
// the first unix socket of the address, authenticates and says Hello within timeoutMs, and answers
// why it could not, or nothing when the bus answered (or when it cannot be probed and the library's
// own quick failure will do: a refused connection, an address of another transport).
std::optional<QString> busProbeFailure(const QString &address, int timeoutMs);

// The address the system bus is reached at (DBUS_SYSTEM_BUS_ADDRESS, else the standard socket).
QString systemBusAddress();
