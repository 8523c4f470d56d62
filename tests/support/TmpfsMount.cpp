/*
 * Mounts a tmpfs through the mount command and drives it into the states of a failing card: no
 * free bytes, no free entries, or read-only. mount() has to succeed first, since the other methods
 * work on the path it stores and the destructor unmounts only after a success. Failures return
 * false with a reason in why, which must not be null.
 */
#include "TmpfsMount.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool mountCommand(const QStringList &args, QString *why)
{
    QString err;
    if (runProgram(QStringLiteral("mount"), args, nullptr, &err) == 0)
        return true;
    *why = QStringLiteral("mount %1: %2").arg(args.join(QLatin1Char(' ')), err.trimmed());
    return false;
}

// Appends to fd in blocks of size until the file system says there is no room; false on any other
// failure.
bool writeUntilFull(int fd, qsizetype size)
{
    const QByteArray block(size, 'f');
    for (;;) {
        // A short write is no error: the loop goes on and a later write reports ENOSPC.
        const ssize_t written = ::write(fd, block.constData(), size_t(block.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno == ENOSPC;
        if (written == 0)
            return true;
    }
}

} // namespace

TmpfsMount::~TmpfsMount()
{
    // The lazy unmount detaches the folder even while a file on it is still open.
    if (m_mounted)
        runProgram(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
}

bool TmpfsMount::mount(const QString &path, const QString &options, QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a file system needs root");
        return false;
    }
    QDir().mkpath(path);
    if (!mountCommand({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                          QStringLiteral("torva-test"), path },
            why))
        return false;
    m_path = path;
    m_mounted = true;
    return true;
}

bool TmpfsMount::fill(QString *why)
{
    const QByteArray filler = QFile::encodeName(QDir(m_path).filePath(QStringLiteral("filler")));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = QStringLiteral("filler: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Large blocks first, then single bytes for what a page-sized block would not take.
    const bool full = writeUntilFull(fd, 65536) && writeUntilFull(fd, 4096) && writeUntilFull(fd, 1);
    ::close(fd);
    // A new file with one flushed byte checks the result independently of the filler; the flush is
    // needed because QFile buffers the write.
    QFile probe(QDir(m_path).filePath(QStringLiteral("probe")));
    const bool room = probe.open(QIODevice::WriteOnly) && probe.write("x", 1) == 1 && probe.flush();
    probe.close();
    probe.remove();
    if (!full || room) {
        *why = QStringLiteral("the file system did not fill up");
        return false;
    }
    return true;
}

bool TmpfsMount::fillEntries(QString *why)
{
    // The bound ends the loop on a file system without an entry limit. With room for 10 more,
    // entry-0 to entry-9 succeed and entry-10 gets ENOSPC.
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = QFile::encodeName(QDir(m_path).filePath(QStringLiteral("entry-%1").arg(i)));
        // O_EXCL makes each pass take a new entry: an existing name fails instead of being
        // reopened.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == ENOSPC)
                return true;
            *why = QStringLiteral("entries: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        ::close(fd);
    }
    *why = QStringLiteral("the file system has no limit on its entries");
    return false;
}

bool TmpfsMount::remountReadOnly(QString *why)
{
    return mountCommand({ QStringLiteral("-o"), QStringLiteral("remount,ro"), m_path }, why);
}

} // namespace testsupport
