/*
 * Saves bytes to a path by writing a temporary file beside the target, flushing it and renaming it
 * over the target. When there is no room for a new copy, or the copy cannot take over the old
 * file's owner, group and mode, the target itself is written over, after its old bytes have been
 * stored in a private folder from which they can be put back. replaceFile drives both routes and
 * first clears the message and flags that the other methods fill in. Failures travel through
 * errno, so it has to be picked up before another call can change it.
 */
#include "TRVFileWriter.h"

#include "NativePath.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode a new file gets from the user's umask, as open() with 0666 would give it. Read from
// /proc so that no other thread sees the umask changed while it is looked at.
mode_t newFileMode()
{
    // Used when /proc cannot be read or has no Umask line; a new file then gets 0666 & ~022 =
    // 0644.
    mode_t mask = 022;
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned int value = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// Best effort: makes the rename itself durable. Some file systems refuse to sync a folder.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Bounds the walk in resolveTarget, so that links pointing at each other end in ELOOP instead of
// looping for ever.
constexpr int kMaxLinkHops = 40;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Paths stay bytes here: a name that is not valid UTF-8 must reach the file system as it is.
QString shown(const QByteArray &path)
{
    return displayPath(pathFromNative(path));
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can be joined with '/'
// and a name in each case.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    // Without a slash lastIndexOf gives -1 and the whole path is the name. A path ending in a
    // slash gives an empty name, which resolveTarget refuses when nothing exists there.
    return path.mid(path.lastIndexOf('/') + 1);
}

// A used-up quota counts like a full disk: in both cases writing over the existing file may still
// work where a second copy does not fit.
bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The temporary name of a save of fileName: ".NAME." and mkostemp's six letters.
QByteArray temporaryPrefix(const QByteArray &fileName)
{
    return '.' + fileName + '.';
}

bool isTemporaryOf(const QByteArray &entry, const QByteArray &prefix)
{
    // For "a.txt" the prefix ".a.txt." has 7 characters, so a match has exactly 13, the last six
    // of them letters or digits. A looser test could delete files that are not leftovers of this
    // name.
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
void removeStrayTemporaries(const QByteArray &folder, const QByteArray &fileName)
{
    const QByteArray prefix = temporaryPrefix(fileName);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QByteArray path = folder + '/' + name;
        struct stat info;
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

// The whole regular file at path (never through a link); 0, or the errno of the failure.
int readWhole(const QByteArray &path, QByteArray *bytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat below then
    // rejects whatever is not a regular file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return EINVAL;
    }
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        if (got == 0)
            break;
        bytes->append(buffer, got);
    }
    ::close(fd);
    return 0;
}

// Gives the new copy the owner, group and mode of the file it replaces; false when it cannot.
bool takeOverOwnerAndMode(int fd, const struct stat &existing)
{
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return false;
    // The owner is changed only when it differs, because an ordinary user may not give files away
    // and a needless call could fail.
    if ((made.st_uid != existing.st_uid || made.st_gid != existing.st_gid)
        && ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, existing.st_mode & 07777) != 0 || ::fstat(fd, &made) != 0)
        return false;
    // made was read again after the changes: a file system can accept the calls without storing
    // the values, and only this comparison shows it.
    return made.st_uid == existing.st_uid && made.st_gid == existing.st_gid
        && (made.st_mode & 07777) == (existing.st_mode & 07777);
}

// Writes bytes to a new file of the user's alone and flushes them; 0 or the errno of the failure.
int writeKeptFile(const QByteArray &path, const QByteArray &bytes)
{
    // O_EXCL makes the call fail when the name exists, so an earlier kept copy cannot be
    // overwritten.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size() && !error) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno; calling it ENOSPC ends the loop with a reason.
        if (written <= 0)
            error = written < 0 ? errno : ENOSPC;
        else
            done += written;
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // close can report a write error that was held back until then. An earlier error takes
    // precedence, as it is the cause.
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

// The file goes first because rmdir removes only an empty folder. The folder is the one
// makePrivateRunFolder made for this single save.
void removeKept(const QString &kept)
{
    const QByteArray native = nativePath(kept);
    ::unlink(native.constData());
    ::rmdir(folderOf(native).constData());
}

} // namespace

// Empty when the system names no data location; makePrivateRunFolder then refuses it and the
// in-place route stops before touching the target.
QString TRVFileWriter::defaultKeepFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("kept-files"));
}

bool TRVFileWriter::resolveTarget(const QString &path, QByteArray *target)
{
    // A link is followed to the file it names, so that saving through it changes that file.
    QByteArray current = nativePath(path);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info;
        if (::lstat(current.constData(), &info) != 0) {
            // A missing file is a valid target: it will be created. This also covers a link to a
            // missing file, where current is by now the name the link points to.
            if (errno != ENOENT)
                return fail(QStringLiteral("inspect ") + shown(current), errno);
            if (nameOf(current).isEmpty()) {
                m_refused = true;
                return fail(shown(current), EINVAL, QStringLiteral("not a regular file"));
            }
            *target = current;
            return true;
        }
        if (S_ISREG(info.st_mode)) {
            *target = current;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            m_refused = true;
            return fail(shown(current), EINVAL, QStringLiteral("not a regular file"));
        }
        QByteArray linked;
        if (!readLink(current, &linked))
            return fail(QStringLiteral("read link ") + shown(current), errno);
        // A relative link counts from the folder holding the link, not from the working folder:
        // "/card/a" linking to "b/c" leads to "/card/b/c".
        current = linked.startsWith('/') ? linked : folderOf(current) + '/' + linked;
    }
    return fail(displayPath(path), ELOOP);
}

bool TRVFileWriter::checkWritable(const QByteArray &target)
{
    struct stat info;
    // A target that cannot be examined passes here, as a new file does; a folder that refuses the
    // new file shows up when the temporary is created.
    if (::stat(target.constData(), &info) != 0 || m_overwriteReadOnly)
        return true;
    // Root passes access() whatever the mode, so the owner's write bit is looked at as well: it is
    // how a card's read-only attribute shows.
    if (::access(target.constData(), W_OK) != 0) {
        const int error = errno;
        // Only a refusal of permission sets the read-only flag; other errors leave just the
        // message.
        m_readOnly = error == EACCES || error == EPERM;
        return fail(shown(target), error);
    }
    if (!(info.st_mode & S_IWUSR)) {
        m_readOnly = true;
        return fail(shown(target), EACCES, QStringLiteral("the file is marked read-only"));
    }
    return true;
}

// Returns the count written, which may be less than size, or -1 with errno set. Repeating after a
// short or interrupted write is writeAll's part.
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

// Returns false in every case, so that callers can set the message and leave in one statement. A
// given reason takes the place of the system's text for error.
bool TRVFileWriter::fail(const QString &step, int error, const QString &reason)
{
    m_error = step + QStringLiteral(": ") + (reason.isEmpty() ? systemError(error) : reason);
    return false;
}

bool TRVFileWriter::writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const long written = writeSome(fd, data.constData() + done, (unsigned long)(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            // A zero count leaves errno as it was, and the callers read errno after a false
            // result. ENOSPC also lets replaceFile turn to writing in place.
            errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

// Writes data over the existing file and reads it back to compare; true means the two matched.
// Used for the new bytes and again for restoring the old ones, so it touches neither m_error nor
// the kept copy and reports through reason alone.
bool TRVFileWriter::overwrite(const QByteArray &target, const QByteArray &data, QString *reason)
{
    // Opened without O_TRUNC, so the old length stays until the new bytes are written. Replacing
    // 10 bytes by 6 overwrites the first 6, and the ftruncate below then drops the last 4.
    const int fd = ::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *reason = QStringLiteral("open: ") + systemError(errno);
        return false;
    }
    QString step;
    int error = 0;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        step = QStringLiteral("open");
        error = EINVAL;
    } else if (!writeAll(fd, data)) {
        step = QStringLiteral("write");
        error = errno;
    } else if (::ftruncate(fd, off_t(data.size())) != 0) {
        step = QStringLiteral("truncate");
        error = errno;
    } else if (flushToDevice(fd) != 0) {
        step = QStringLiteral("flush");
        error = errno;
    } else {
        // So that the read-back comes from the card rather than from the cache.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    }
    // Runs after failed steps too, so the descriptor is released on each path; its own error
    // counts only when no earlier step failed.
    if (closeFile(fd) != 0 && !error) {
        step = QStringLiteral("close");
        error = errno;
    }
    if (error) {
        *reason = step + QStringLiteral(": ") + systemError(error);
        return false;
    }
    QByteArray back;
    if (const int readError = readWhole(target, &back)) {
        *reason = QStringLiteral("read back: ") + systemError(readError);
        return false;
    }
    if (back != data) {
        *reason = QStringLiteral("the bytes read back differ from those written");
        return false;
    }
    return true;
}

// The fallback without a rename, during which the target can be half written. The old bytes are
// therefore read and flushed to a kept file first, and any failure up to there leaves the target
// untouched. The kept file is deleted once the target holds verified new or verified old bytes; if
// neither can be achieved it stays, and m_keptCopy names it. why opens the error message, telling
// what ruled out a new copy.
bool TRVFileWriter::writeInPlace(const QByteArray &target, const QByteArray &data, const QString &why)
{
    const QString head = shown(target) + QStringLiteral(": ") + why;
    QByteArray old;
    if (const int error = readWhole(target, &old)) {
        m_error = head + QStringLiteral(", and the old file cannot be read: ") + systemError(error);
        return false;
    }
    // The old bytes go somewhere safe first, so that nothing is lost whatever happens next.
    const QString folder = m_keepFolder.isEmpty() ? defaultKeepFolder() : m_keepFolder;
    // Each save gets a folder of its own, so the kept file can carry the target's name without
    // meeting the copy of another save.
    const QString keptFolder = makePrivateRunFolder(folder);
    if (keptFolder.isEmpty()) {
        m_error = head + QStringLiteral(", and no private folder for the old bytes can be made at ")
            + displayPath(folder);
        return false;
    }
    const QString kept = keptFolder + QLatin1Char('/') + pathFromNative(nameOf(target));
    if (const int error = writeKeptFile(nativePath(kept), old)) {
        // Also clears away a partly written copy, as when the keep folder's disk is full.
        removeKept(kept);
        m_error = head + QStringLiteral(", and the old bytes cannot be kept in ") + displayPath(keptFolder)
            + QStringLiteral(": ") + systemError(error);
        return false;
    }

    QString writeReason;
    if (overwrite(target, data, &writeReason)) {
        removeKept(kept);
        m_inPlace = true;
        return true;
    }
    QString restoreReason;
    // overwrite compares what it reads back, so the kept copy is dropped only after the old
    // content has been found whole in the target.
    if (overwrite(target, old, &restoreReason)) {
        removeKept(kept);
        m_error = head
            + QStringLiteral("; writing over it failed (%1), and the old file was put back").arg(writeReason);
        return false;
    }
    m_keptCopy = kept;
    m_error = head
        + QStringLiteral(
            "; writing over it failed (%1) and so did putting it back (%2); its old bytes are kept in %3")
              .arg(writeReason, restoreReason, displayPath(kept));
    return false;
}

// Order matters here: the new bytes are flushed before the rename, so that the name does not come
// to point at content still waiting to be written. Until the rename the target keeps its old
// content, and a failure before it only costs the temporary file, unless the in-place route takes
// over.
bool TRVFileWriter::replaceFile(const QString &path, const QByteArray &data)
{
    m_error.clear();
    m_keptCopy.clear();
    m_refused = m_readOnly = m_inPlace = false;
    QByteArray target;
    if (!resolveTarget(path, &target) || !checkWritable(target))
        return false;
    const QString noRoom = QStringLiteral("no room for a new copy");
    struct stat existing;
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    const QByteArray folder = folderOf(target);
    const QByteArray name = nameOf(target);
    // Placed in the target's own folder because rename works only within one file system. mkostemp
    // replaces the six X in this buffer, so temporary holds the real name afterwards.
    QByteArray temporary = folder + '/' + temporaryPrefix(name) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Writing in place needs an existing file, so for a new one a lack of room is simply an
        // error.
        if (replacing && isNoRoom(error))
            return writeInPlace(target, data, noRoom);
        return fail(QStringLiteral("create ") + shown(temporary), error);
    }
    if (!replacing) {
        (void)::fchmod(fd, newFileMode()); // mkostemp creates 0600
    } else if (!takeOverOwnerAndMode(fd, existing)) {
        // The empty copy is removed before the fallback starts; nothing has been written to the
        // target yet.
        closeFile(fd);
        ::unlink(temporary.constData());
        return writeInPlace(target, data, QStringLiteral("a new copy cannot keep its owner, group and mode"));
    }

    QString step;
    int error = 0;
    if (!writeAll(fd, data)) {
        step = QStringLiteral("write");
        error = errno;
    } else if (flushToDevice(fd) != 0) {
        step = QStringLiteral("flush");
        error = errno;
    }
    if (closeFile(fd) != 0 && !error) {
        step = QStringLiteral("close");
        error = errno;
    }
    if (!error && renameFile(temporary.constData(), target.constData()) != 0) {
        step = QStringLiteral("rename");
        error = errno;
    }
    // The temporary is removed before the in-place attempt, which also gives back the room it had
    // taken on a full card.
    if (error) {
        ::unlink(temporary.constData());
        if (replacing && isNoRoom(error))
            return writeInPlace(target, data, noRoom);
        return fail(step, error);
    }
    // Done after the rename, when this save's own temporary name no longer exists and cannot be
    // matched.
    removeStrayTemporaries(folder, name);
    syncFolder(folder);
    return true;
}

namespace {

// mkpath also succeeds for a folder that is already there, so mode and owner are settled
// afterwards. lstat does not follow links, which means a link at path is refused even when it
// leads to a folder.
bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray native = nativePath(path);
    struct stat info;
    return ::chmod(native.constData(), 0700) == 0 && ::lstat(native.constData(), &info) == 0
        && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

// Gives a new folder with a random name, open to the current user alone, or an empty string on
// failure. The parent is set to mode 0700 as well, so it should be a folder kept for this purpose
// and not one shared with others.
QString makePrivateRunFolder(const QString &parent)
{
    if (parent.isEmpty() || !makePrivateFolder(parent))
        return {};
    const QString folder = QDir(parent).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return makePrivateFolder(folder) ? folder : QString();
}
