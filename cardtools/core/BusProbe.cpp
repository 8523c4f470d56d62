/*
 * Speaks the opening of the D-Bus protocol by hand over a non-blocking Unix socket, to learn
 * whether the bus answers in time. The probe picks a socket from the address, connects, sends the
 * authentication line and waits for the reply, then sends BEGIN with Hello and waits for a first
 * byte. One deadline runs through all these steps, so the timeout bounds the whole exchange and
 * not each wait. A reason comes back only when an established connection fails to carry the
 * exchange through.
 */
#include "BusProbe.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The path holds unescaped bytes. An abstract name is kept without its leading zero byte, for
// which connectTo leaves room.
struct SocketAddress
{
    QByteArray path;
    bool abstract = false;
};

// The first "unix:path=" or "unix:abstract=" entry; values are %-escaped as D-Bus addresses are.
std::optional<SocketAddress> unixSocketOf(const QString &address)
{
    for (const QString &entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:")))
            continue;
        // From "tcp:host=x;unix:path=/run/bus,guid=1" the first entry is skipped, "unix:" is cut
        // off the second, and its first pair yields "/run/bus".
        for (const QString &pair : entry.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            const QString key = pair.left(equals);
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
            // Without an equals sign the index is -1 and left() returns the whole pair, so a bare
            // "path" would pass as a key but for the first test.
            if (equals > 0 && (key == QLatin1String("path") || key == QLatin1String("abstract")))
                return SocketAddress { value, key == QLatin1String("abstract") };
        }
    }
    return std::nullopt;
}

class Socket
{
public:
    // Non-blocking, so that waiting happens only in poll, under the deadline. A failed call leaves
    // -1, which the caller has to check through fd().
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    { }
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

    // Waits for the events until the deadline; false when it passed.
    bool wait(short events, const QDeadlineTimer &deadline) const
    {
        for (;;) {
            pollfd entry { m_fd, events, 0 };
            // The time left is worked out again after each interrupting signal. The floor of 0
            // matters because poll takes a negative timeout as no limit.
            const int ready = ::poll(&entry, 1, int(qMax<qint64>(0, deadline.remainingTime())));
            if (ready < 0 && errno == EINTR)
                continue;
            // An error or hang-up also counts as ready; the send, recv or SO_ERROR check that
            // follows brings it to light.
            return ready > 0;
        }
    }

    bool sendAll(const QByteArray &bytes, const QDeadlineTimer &deadline) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // May take only part of the bytes, hence the running offset. MSG_NOSIGNAL turns a
            // closed peer into an error return instead of a SIGPIPE that could end the process.
            const ssize_t sent
                = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (sent > 0)
                done += sent;
            else if (sent < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            else if (!wait(POLLOUT, deadline))
                return false;
        }
        return true;
    }

    // Reads what arrives until stop(received) holds; false on end, error or the deadline.
    template <typename Stop>
    bool receiveUntil(QByteArray *received, Stop stop, const QDeadlineTimer &deadline) const
    {
        // Tested before each wait, so nothing more is awaited once enough has arrived.
        while (!stop(*received)) {
            if (!wait(POLLIN, deadline))
                return false;
            char buffer[512];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            if (got > 0)
                received->append(buffer, got);
        }
        return true;
    }

private:
    int m_fd;
};

void pad(QByteArray &bytes, int alignment)
{
    while (bytes.size() % alignment != 0)
        bytes.append('\0');
}

// Shifting fixes the byte order whatever the host's: 258 becomes 02 01 00 00.
void appendUint32(QByteArray &bytes, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// org.freedesktop.DBus.Hello as a little-endian method call with serial 1 and no body.
QByteArray helloMessage()
{
    const struct
    {
        char code;
        char type;
        const char *value;
    } fields[] = {
        { 1, 'o', "/org/freedesktop/DBus" },
        { 6, 's', "org.freedesktop.DBus" },
        { 2, 's', "org.freedesktop.DBus" },
        { 3, 's', "Hello" },
    };
    // D-Bus alignment counts from the start of the message. The array begins at byte 16 (4 + 4 + 4
    // + 4), a multiple of 8, so padding it on its own gives the right positions.
    QByteArray array;
    for (const auto &field : fields) {
        pad(array, 8);
        array.append(field.code);
        array.append('\1');
        array.append(field.type);
        array.append('\0');
        // Four bytes follow the 8-byte boundary, so this length is already aligned to 4. It leaves
        // out the terminating zero: 5 for "Hello".
        appendUint32(array, quint32(qstrlen(field.value)));
        array.append(field.value);
        array.append('\0');
    }
    // The size is given because the literal contains a zero byte, at which the text would
    // otherwise end.
    QByteArray message("l\1\0\1", 4);
    appendUint32(message, 0); // body length
    appendUint32(message, 1); // serial
    // Counts the array without the padding after it: 110 here, so the message is 126 bytes before
    // the last pad brings it to 128.
    appendUint32(message, quint32(array.size()));
    message += array;
    pad(message, 8);
    return message;
}

bool connectTo(const Socket &socket, const SocketAddress &address, const QDeadlineTimer &deadline)
{
    sockaddr_un target {};
    target.sun_family = AF_UNIX;
    const qsizetype offset = address.abstract ? 1 : 0;
    // Leaves room for a path's terminating zero. The target is zero-filled, so neither that byte
    // nor an abstract name's leading zero has to be written.
    if (address.path.size() + offset >= qsizetype(sizeof target.sun_path))
        return false;
    std::memcpy(target.sun_path + offset, address.path.constData(), size_t(address.path.size()));
    // A path counts its terminating zero; in an abstract name each counted byte belongs to the
    // name, so an extra one would address another socket.
    const auto length = socklen_t(
        offsetof(sockaddr_un, sun_path) + offset + address.path.size() + (address.abstract ? 0 : 1));
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&target), length) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EAGAIN)
        return false;
    // Being writable says only that the attempt has ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t size = sizeof error;
    return socket.wait(POLLOUT, deadline)
        && ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

QString systemBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // A variable that is set but empty counts as unset.
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

std::optional<QString> busProbeFailure(const QString &address, int timeoutMs)
{
    const std::optional<SocketAddress> socketAddress = unixSocketOf(address);
    if (!socketAddress)
        return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    const Socket socket;
    if (socket.fd() < 0 || !connectTo(socket, *socketAddress, deadline))
        return std::nullopt;
    const QString silent
        = QStringLiteral("the bus at %1 did not answer within %2 ms").arg(address).arg(timeoutMs);

    // The decimal digits are hex-encoded as text: user 1000 becomes "31303030".
    const QByteArray uid = QByteArray::number(qulonglong(::getuid())).toHex();
    // The protocol wants a single zero byte ahead of the first authentication command.
    if (!socket.sendAll(QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline))
        return silent;
    QByteArray line;
    if (!socket.receiveUntil(
            &line, [](const QByteArray &got) { return got.contains("\r\n"); }, deadline))
        return silent;
    if (!line.startsWith("OK"))
        return std::nullopt; // it answers: the library will report the refusal itself
    QByteArray reply;
    // One byte of reply is enough and is not parsed; the question is only whether the bus speaks.
    if (!socket.sendAll("BEGIN\r\n" + helloMessage(), deadline)
        || !socket.receiveUntil(
            &reply, [](const QByteArray &got) { return !got.isEmpty(); }, deadline))
        return silent;
    return std::nullopt;
}
