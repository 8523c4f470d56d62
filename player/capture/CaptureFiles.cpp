/*
 * Provides the files that a capture of the shown frame is written to, and removes them again.
 * startCaptureSnapshot() asks newCaptureFile() for a path, and that first has
 * privateCaptureFolder() make or check the folder; only then does the player get the path. An
 * empty string means failure at each step, and the reason travels up through the error pointer
 * until startCaptureSnapshot() logs it.
 */
#include "CaptureFiles.h"

#include "TRVLog.h"
#include "TRVMediaPlayer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return {};
}

} // namespace

QString privateCaptureFolder(QString *error)
{
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("torva-%1").arg(geteuid()));
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is the normal case from the second capture on; whether the folder found may be used
    // is decided by the checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error,
            QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));

    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return fail(error,
            QStringLiteral("cannot inspect %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("%1 is not a folder of its own (a link or a file)").arg(path));
    if (st.st_uid != geteuid())
        return fail(error, QStringLiteral("%1 belongs to another user").arg(path));
    // The mask covers the setuid, setgid and sticky bits too, so 0755 is refused and so is 02700.
    if ((st.st_mode & 07777) != 0700)
        return fail(error,
            QStringLiteral("%1 is open to other users (mode %2)").arg(path).arg(st.st_mode & 07777, 0, 8));
    return path;
}

QString newCaptureFile(QString *error)
{
    const QString folder = privateCaptureFolder(error);
    if (folder.isEmpty())
        return {};
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("torva_capture-XXXXXX.jpg")));
    // The 4 is the length of ".jpg" after the X's. mkostemps writes the unique part into name
    // itself, so name holds the real path afterwards.
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return fail(error,
            QStringLiteral("cannot create a snapshot file in %1: %2")
                .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    return QFile::decodeName(name);
}

QString startCaptureSnapshot(TRVMediaPlayer &player)
{
    QString error;
    const QString path = newCaptureFile(&error);
    if (path.isEmpty()) {
        TRVWarn() << "no snapshot file:" << error;
        return {};
    }
    if (!player.snapshot(path)) {
        TRVWarn() << "the player gave no snapshot of the shown frame";
        // newCaptureFile() has already created the file, so it must go when no picture will
        // follow.
        removeCaptureFile(path);
        return {};
    }
    return path;
}

void removeCaptureFile(const QString &path)
{
    // A file that is already gone counts as removed; only one that still exists is worth a
    // warning.
    if (!path.isEmpty() && !QFile::remove(path) && QFile::exists(path))
        TRVWarn() << "cannot remove the snapshot" << path;
}
