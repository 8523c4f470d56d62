/*
 * Stages a set of new files in one folder and publishes them together, or not at all. Each name is
 * first reserved as a temporary file, the caller fills it through the returned path, and commit
 * moves the set into place. Until commit succeeds, destruction deletes the temporaries, so the
 * object must outlive the writing.
 */
#include "OutputFiles.h"

#include "NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// lstat makes a dangling symbolic link count as a taken name.
bool existsNoFollow(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

} // namespace

OutputFiles::OutputFiles(const QString &folder)
    : m_folder(folder)
{ }

OutputFiles::~OutputFiles()
{
    if (m_committed)
        return;
    for (const Entry &entry : std::as_const(m_entries))
        ::unlink(nativePath(entry.temporary).constData());
}

QString OutputFiles::add(const QString &finalName, QString *error)
{
    const QString finalPath = QDir(m_folder).filePath(finalName);
    if (existsNoFollow(nativePath(finalPath))) {
        *error = QStringLiteral("%1 is there already").arg(displayPath(finalPath));
        return {};
    }
    // The temporary sits in the target folder because neither a hard link nor a rename can cross
    // file systems.
    QByteArray pattern
        = nativePath(QDir(m_folder).filePath(QStringLiteral(".%1.part-XXXXXX").arg(finalName)));
    // mkstemp replaces the X characters in place, so pattern holds the real name afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        *error = errnoText(errno);
        return {};
    }
    // mkstemp creates files private to the owner. The umask can be read only by setting it, so it
    // is put back at once and then applied to the usual 0666: 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    const QString temporary = pathFromNative(pattern);
    m_entries.append({ finalName, temporary });
    return temporary;
}

QString OutputFiles::temporaryPath(const QString &finalName) const
{
    for (const Entry &entry : m_entries) {
        if (entry.finalName == finalName)
            return entry.temporary;
    }
    return {};
}

QStringList OutputFiles::finalNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names << entry.finalName;
    return names;
}

bool OutputFiles::commit(QString *error)
{
    // Targets this call has created, and so the only ones a rollback may delete.
    QList<QByteArray> renamed;
    for (const Entry &entry : std::as_const(m_entries)) {
        const QByteArray target = nativePath(QDir(m_folder).filePath(entry.finalName));
        const QByteArray source = nativePath(entry.temporary);
        // A link never replaces a file that appeared meanwhile.
        int result = ::link(source.constData(), target.constData());
        if (result == 0) {
            ::unlink(source.constData());
        } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) {
            // File systems without hard links (FAT): rename after a last look.
            if (existsNoFollow(target)) {
                // Gives the shared failure branch the same reason link() would have set.
                errno = EEXIST;
                result = -1;
            } else {
                result = std::rename(source.constData(), target.constData());
            }
        }
        if (result != 0) {
            // Saved first, since the unlink calls below may overwrite errno. Temporaries not yet
            // moved are left to the destructor.
            const int why = errno;
            for (const QByteArray &done : std::as_const(renamed))
                ::unlink(done.constData());
            *error = QStringLiteral("cannot name %1: %2")
                         .arg(displayPath(pathFromNative(target)), errnoText(why));
            return false;
        }
        renamed.append(target);
    }
    m_committed = true;
    return true;
}
