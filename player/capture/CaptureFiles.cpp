#include "CaptureFiles.h"

#include "TRVLog.h"
#include "TRVMediaPlayer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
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
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));

    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return fail(error, QStringLiteral("cannot inspect %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode))
        return fail(error, QStringLiteral("%1 is not a folder of its own (a link or a file)").arg(path));
    if (st.st_uid != geteuid())
        return fail(error, QStringLiteral("%1 belongs to another user").arg(path));
    if ((st.st_mode & 07777) != 0700)
        return fail(error, QStringLiteral("%1 is open to other users (mode %2)").arg(path).arg(st.st_mode & 07777, 0, 8));
    return path;
}

QString captureFilePath(QString *error)
{
    const QString folder = privateCaptureFolder(error);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(captureFileName));
}

QString startCaptureSnapshot(TRVMediaPlayer &player)
{
    QString error;
    const QString path = captureFilePath(&error);
    if (path.isEmpty()) {
        TRVWarn() << "capture folder refused:" << error;
        return {};
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        TRVWarn() << "cannot remove the previous snapshot" << path;
        return {};
    }
    if (!player.snapshot(path)) {
        TRVWarn() << "the player gave no snapshot of the shown frame";
        return {};
    }
    return path;
}
