/*
 * Takes write access away from a folder and gives it back at destruction. make() first drops the
 * write bits and tests the result with a probe file; if the probe can still be created, it copies
 * the files into memory, mounts a tmpfs over the folder, writes them back there and remounts it
 * read-only. m_path and m_mounted tell the destructor which of the two ways to undo.
 */
#include "ReadOnlyFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace {

bool canCreateIn(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral(".probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

bool run(const QStringList &args, QString *why)
{
    QString err;
    if (testsupport::runProgram(QStringLiteral("mount"), args, nullptr, &err) == 0)
        return true;
    *why = QStringLiteral("mount %1: %2").arg(args.join(QLatin1Char(' ')), err.trimmed());
    return false;
}

} // namespace

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The mount hides the original folder, so detaching it brings the untouched files back; -l
    // detaches even while something still holds the mount open.
    if (m_mounted)
        testsupport::runProgram(QStringLiteral("umount"), { QStringLiteral("-l"), m_path });
    else if (!m_path.isEmpty())
        QFile::setPermissions(
            m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool ReadOnlyFolder::make(const QString &path, QString *why)
{
    m_path = path;
    QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (!canCreateIn(path))
        return true;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        files.insert(name, file.readAll());
    }
    if (!run({ QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=1m"),
                 QStringLiteral("torva-test"), path },
            why))
        return false;
    // Set before the remaining steps, so the destructor unmounts even when one of them fails.
    m_mounted = true;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        testsupport::touchFile(path, it.key(), it.value());
    if (!run({ QStringLiteral("-o"), QStringLiteral("remount,ro"), path }, why))
        return false;
    if (canCreateIn(path)) {
        *why = QStringLiteral("the folder stays writable");
        return false;
    }
    return true;
}
