#include "TRVDiskTools.h"

#include "NativePath.h"
#include "ShellScript.h"
#include "TRVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The device's folder in sysfs, found by its device number.
QString sysfsFolder(const QString &deviceFile, dev_t *number = nullptr)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(deviceFile).constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return {};
    if (number)
        *number = info.st_rdev;
    return QStringLiteral("/sys/dev/block/%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64).trimmed();
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QVariantMap errorRecord(int number, const QString &message)
{
    return { { kShellErrorNumberKey, number }, { kShellErrorMessageKey, message } };
}

// Takes the lock of an open descriptor, or says why not; the descriptor is closed on failure.
TRVLockResult holdDescriptor(int fd)
{
    TRVLockResult result;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        result.busy = error == EWOULDBLOCK;
        result.error = systemError(error);
        return result;
    }
    result.lock = std::make_shared<TRVTargetLock>(fd);
    return result;
}

// Where the lock files of devices go: the system's folder for them, shared by all users.
QString lockFolder()
{
    const QString shared = QStringLiteral("/run/lock");
    if (QFileInfo(shared).isDir() && QFileInfo(shared).isWritable())
        return shared;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The environment of the FAT tools: the user's mtools settings could make them read another file
// or skip their checks.
QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList keys = env.keys();
    for (const QString &key : keys) {
        if (key.startsWith(QLatin1String("MTOOLS")))
            env.remove(key);
    }
    env.insert(QStringLiteral("MTOOLSRC"), QStringLiteral("/dev/null"));
    // mtools also reads $HOME/.mtoolsrc; there is none below a file.
    env.insert(QStringLiteral("HOME"), QStringLiteral("/dev/null"));
    return env;
}

} // namespace

TRVTargetLock::~TRVTargetLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QVariantMap TRVDiskTools::run(const QStringList &arguments, bool withAdministratorPrivileges) const
{
    return runShellScript(arguments, withAdministratorPrivileges);
}

std::optional<TRVDeviceIdentity> TRVDiskTools::deviceIdentity(const QString &deviceFile) const
{
    dev_t number = 0;
    const QString folder = sysfsFolder(deviceFile, &number);
    if (folder.isEmpty())
        return std::nullopt;
    bool ok = false;
    // sysfs counts 512-byte sectors whatever the device's own sector size.
    const qulonglong sectors = readSmallFile(folder + QStringLiteral("/size")).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    TRVDeviceIdentity identity;
    identity.number = number;
    identity.size = sectors * 512;
    identity.readOnly = readSmallFile(folder + QStringLiteral("/ro")) == "1";
    return identity;
}

int TRVDiskTools::sectorSize(const QString &deviceFile) const
{
    const QString folder = sysfsFolder(deviceFile);
    if (folder.isEmpty())
        return 512;
    // A partition has no queue of its own; its disk's is one folder up.
    for (const QString &queue : { folder + QStringLiteral("/queue"), folder + QStringLiteral("/../queue") }) {
        bool ok = false;
        const int size = readSmallFile(queue + QStringLiteral("/logical_block_size")).toInt(&ok);
        if (ok && size > 0)
            return size;
    }
    return 512;
}

TRVLockResult TRVDiskTools::lockDevice(const QString &deviceFile) const
{
    TRVLockResult result;
    struct stat info = {};
    if (::stat(QFile::encodeName(deviceFile).constData(), &info) != 0 || !S_ISBLK(info.st_mode)) {
        result.error = QStringLiteral("%1 is not a block device").arg(deviceFile);
        return result;
    }
    const QString name
        = QStringLiteral("torva-format-%1-%2.lock").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
    const QString path = QDir(lockFolder()).filePath(name);
    // Read-only is enough for the lock, so a file another user made serves as well.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return result;
    }
    return holdDescriptor(fd);
}

TRVLockResult TRVDiskTools::lockImage(const QString &path)
{
    TRVLockResult result;
    // Non-blocking, so that a FIFO put in the image's place cannot hang the open.
    const int fd = ::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.error = systemError(errno);
        return result;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return holdDescriptor(fd);
}

QString TRVDiskTools::imagePath(const TRVTargetLock &image)
{
    return QStringLiteral("/dev/fd/%1").arg(image.fd());
}

QVariantMap TRVDiskTools::runOnImage(
    const QStringList &arguments, const TRVTargetLock &image, QByteArray *output) const
{
    QVariantMap record;
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        record = errorRecord(-1, QStringLiteral("no program to run"));
    } else {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setProcessEnvironment(toolEnvironment());
        const int fd = image.fd();
        // Only this child inherits the image, under the same number.
        process.setChildProcessModifier([fd] { ::fcntl(fd, F_SETFD, 0); });
        QStringList args = arguments;
        const QString program = args.takeFirst();
        process.start(program, args);
        if (!process.waitForStarted(-1)) {
            record = errorRecord(-1, program + QStringLiteral(": ") + process.errorString());
        } else {
            process.waitForFinished(-1);
            if (output)
                *output = process.readAllStandardOutput();
            const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
            if (process.exitStatus() != QProcess::NormalExit)
                record = errorRecord(-1, standardError.isEmpty() ? process.errorString() : standardError);
            else if (process.exitCode() != 0)
                record = errorRecord(process.exitCode(), standardError);
        }
    }
    TRVLog().nospace() << "ERROR=" << record;
    return record;
}
