/*
 * Replaces a file in one step. replaceFile first resolves links to the real target, then creates a
 * temporary file beside it, copies the old file's mode and ownership, writes, flushes, closes and
 * renames. Each failing step records its message through fail and leads to the temporary file
 * being removed, if one was made. Leftovers of earlier saves are swept and the folder is synced
 * after the rename has succeeded, and trouble in either does not turn the save into a failure.
 */
#include "TRVFileWriter.h"

#include "NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Best effort: makes the rename itself durable. Some file systems refuse to sync a folder.
void syncFolder(const QByteArray &folder)
{
    // A folder is synced through a descriptor of its own, which can be opened for reading only.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Stops links that point at each other from being followed for ever.
constexpr int kMaxLinkHops = 40;

// The temporary name of a save of fileName: ".NAME." and mkostemp's six letters.
QByteArray temporaryPrefix(const QString &fileName)
{
    // For "config.bin" this gives ".config.bin.", and a temporary name such as
    // ".config.bin.aB3xY9".
    return nativePath(QStringLiteral(".") + fileName + QStringLiteral("."));
}

bool isTemporaryOf(const QByteArray &entry, const QByteArray &prefix)
{
    // The exact length keeps longer names out: with the 12-byte prefix ".config.bin." only 18-byte
    // names go on to the character check.
    if (entry.size() != prefix.size() + 6 || !entry.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < entry.size(); ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Temporary files of saves that were killed before their rename; they would pile up on the card.
void removeStrayTemporaries(const QByteArray &folder, const QString &fileName)
{
    const QByteArray prefix = temporaryPrefix(fileName);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QByteArray path = folder + '/' + name;
        struct stat info;
        // lstat does not follow links, so a link or folder with a matching name is left alone.
        if (isTemporaryOf(name, prefix) && ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

// The target a link names, as its bytes (readlink does not add the terminating NUL).
bool readLink(const QByteArray &link, QByteArray *linked)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    if (length <= 0)
        return false;
    *linked = buffer.left(length);
    return true;
}

} // namespace

bool TRVFileWriter::resolveTarget(const QString &path, QByteArray *target)
{
    // A link is followed to the file it names, so that saving through it changes that file.
    QString current = QFileInfo(path).absoluteFilePath();
    // One round more than the hops: 40 links take rounds 0 to 39, and round 40 inspects the file
    // they lead to.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        const QByteArray bytes = nativePath(current);
        struct stat info;
        if (::lstat(bytes.constData(), &info) != 0) {
            // A missing file is a valid target, to be created. This also holds for a link whose
            // target does not exist: the file is created where the link points.
            if (errno != ENOENT)
                return fail(QStringLiteral("inspect ") + displayPath(current), errno);
            *target = bytes;
            return true;
        }
        if (S_ISREG(info.st_mode)) {
            *target = bytes;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            // Set here alone, so refusedTarget() tells bad input from a failing system call.
            m_refused = true;
            return fail(displayPath(current), EINVAL, QStringLiteral("not a regular file"));
        }
        QByteArray linked;
        if (!readLink(bytes, &linked))
            return fail(QStringLiteral("read link ") + displayPath(current), errno);
        // A relative link counts from the folder the link is in: "../b/f" in /a leads to /b/f. An
        // absolute one is taken as it is.
        current = QDir::cleanPath(
            QDir(QFileInfo(current).absolutePath()).absoluteFilePath(pathFromNative(linked)));
    }
    return fail(displayPath(path), ELOOP);
}

long TRVFileWriter::writeSome(int fd, const char *data, unsigned long size)
{
    return long(::write(fd, data, size));
}

int TRVFileWriter::flushToDevice(int fd)
{
    return ::fsync(fd);
}

int TRVFileWriter::closeFile(int fd)
{
    return ::close(fd);
}

int TRVFileWriter::renameFile(const char *from, const char *to)
{
    return std::rename(from, to);
}

bool TRVFileWriter::fail(const QString &step, int error, const QString &reason)
{
    // A given reason replaces the system's text for the error number. The result is false so that
    // callers can fail and return in one statement.
    m_error = step + QStringLiteral(": ")
              + (reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : reason);
    return false;
}

bool TRVFileWriter::writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const long written = writeSome(fd, data.constData() + done, (unsigned long)(data.size() - done));
        // Interrupted before a byte was written: the same piece is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(QStringLiteral("write"), errno);
        // No progress and no error would repeat for ever, so it is reported as a full disk.
        if (written == 0)
            return fail(QStringLiteral("write"), ENOSPC);
        done += written;
    }
    return true;
}

bool TRVFileWriter::replaceFile(const QString &path, const QByteArray &data)
{
    m_error.clear();
    m_refused = false;
    QByteArray target;
    if (!resolveTarget(path, &target))
        return false;
    const QFileInfo info(pathFromNative(target));
    const QByteArray folder = nativePath(info.absolutePath());
    // In the target's folder because rename cannot cross file systems. mkostemp replaces the X's
    // in this buffer, which then holds the real name for the rename and the unlink.
    QByteArray temporary = folder + '/' + temporaryPrefix(info.fileName()) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("create ") + displayPath(pathFromNative(temporary)), errno);

    // Keep the permissions, owner and group of the file being replaced (mkostemp creates 0600).
    struct stat existing;
    // False for a new file, which then gets mode 0644 and keeps the owner it was created with.
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    (void)::fchmod(fd, replacing ? (existing.st_mode & 07777) : 0644);
    // An ordinary user may not give a file away, so the group alone is tried next; a failure of
    // that is accepted.
    if (replacing && ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), existing.st_gid);

    bool ok = writeAll(fd, data);
    // Flushed before the rename; otherwise a power cut could leave the new name on a file whose
    // data never reached the device.
    if (ok && flushToDevice(fd) != 0)
        ok = fail(QStringLiteral("flush"), errno);
    // Closed even after a failure, so the descriptor does not leak; the test of ok keeps the first
    // error message.
    if (closeFile(fd) != 0 && ok)
        ok = fail(QStringLiteral("close"), errno);
    if (ok && renameFile(temporary.constData(), target.constData()) != 0)
        ok = fail(QStringLiteral("rename"), errno);
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // The file written here already bears its final name, so the sweep cannot take it.
    removeStrayTemporaries(folder, info.fileName());
    syncFolder(folder);
    return true;
}
