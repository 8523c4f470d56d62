/*
 * Mounts a small tmpfs for one test, fills it or turns it read-only, and detaches it when the
 * object goes. The mount point in m_path ties the calls together: mount() must succeed before
 * remountReadOnly() or fill() have a file system of their own to act on.
 */
#include "SmallDisk.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace {

bool mountCommand(const QStringList &args, QString *why)
{
    QString err;
    if (testsupport::runProgram(QStringLiteral("mount"), args, nullptr, &err) == 0)
        return true;
    *why = QStringLiteral("mount %1: %2").arg(args.join(QLatin1Char(' ')), err.trimmed());
    return false;
}

} // namespace

SmallDisk::~SmallDisk()
{
    // m_path is set once the mount has succeeded, so a failed mount() leaves nothing to undo here.
    // The lazy -l detaches even while files are open.
    if (!m_path.isEmpty())
        testsupport::runProgram(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
}

bool SmallDisk::mount(const QString &path, const QString &size, QString *why)
{
    if (!QDir().mkpath(path)) {
        *why = QStringLiteral("cannot make ") + path;
        return false;
    }
    if (!mountCommand({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                          QStringLiteral("size=") + size, QStringLiteral("torva-test"), path },
            why))
        return false;
    m_path = path;
    return true;
}

bool SmallDisk::remountReadOnly(QString *why)
{
    return mountCommand({ QStringLiteral("-o"), QStringLiteral("remount,ro"), m_path }, why);
}

bool SmallDisk::fill()
{
    QFile filler(QDir(m_path).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, 'x');
    // QFile buffers writes, so flush() is needed for a lack of room to show.
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    // A byte more no longer fits.
    QFile probe(QDir(m_path).filePath(QStringLiteral("probe")));
    // Failing even to create the probe counts as full.
    const bool full = !probe.open(QIODevice::WriteOnly) || probe.write("x", 1) != 1 || !probe.flush();
    probe.close();
    probe.remove();
    return full;
}
