/*
 * Sorts the files below a folder into recordings, drive records and settings, and works out the
 * paths their copies get in the library. walkCard() hands a cleaned root to the recursive walk(),
 * which fills one CardFiles on the way down. The path functions are pure text work: they touch no
 * disk, so their callers make the folders.
 */
#include "LibraryLayout.h"

#include "TRVMedia.h"
#include "TRVMediaList.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

void walk(const QString &root, const QString &relative, CardFiles &files, int depth)
{
    // The camera nests a few folders deep at most; a bound keeps a crafted tree from taking the stack.
    if (depth > 32)
        return;
    const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    QStringList names;
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // dot entries, metadata companions, partial copies
        names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    // The directory is closed before the recursion, so one handle is open at a time however deep
    // the walk goes. Sorting makes the result independent of readdir's order.
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        const QString abs = root + QLatin1Char('/') + rel;
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(abs).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            walk(root, rel, files, depth + 1);
            continue;
        }
        if (!S_ISREG(st.st_mode) || isPartialPath(name))
            continue;
        // The time is cut to whole milliseconds: 1715934570 s and 123456789 ns give 1715934570123.
        FoundFile file { rel, abs, qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000 + qint64(st.st_mtim.tv_nsec / 1000000) };
        const QString suffix = QFileInfo(name).suffix().toLower();
        // An mp4 or avi for which createMediaByPath() gives nothing fits no later branch either,
        // so it is left out.
        if ((suffix == QLatin1String("mp4") || suffix == QLatin1String("avi"))
            && TRVMediaList::createMediaByPath(abs)) {
            files.recordings << file;
        } else if (suffix == QLatin1String("drv") || suffix == QLatin1String("obd")) {
            files.driveRecords << file;
        } else if (relative.isEmpty()
            && name.compare(QLatin1String("config.bin"), Qt::CaseInsensitive) == 0) {
            files.settings << file;
        }
    }
}

QString divisionFolder(const TRVMedia &media)
{
    switch (media.mediaDivision()) {
    case TRVMedia::Event:
        return QStringLiteral("Event");
    case TRVMedia::Motion:
        return QStringLiteral("Motion");
    default:
        return QStringLiteral("Normal");
    }
}

} // namespace

CardFiles walkCard(const QString &root)
{
    CardFiles files;
    walk(QDir::cleanPath(QDir(root).absolutePath()), QString(), files, 0);
    return files;
}

QString libraryPathOfRecording(const QString &cardRelativePath, int copy)
{
    const TRVMedia media(QStringLiteral("/") + cardRelativePath);
    const QFileInfo info(cardRelativePath);
    // The camera's own folder name ("Normal", "Event"); a recording at the root gets one by its mode.
    QString folder
        = info.path() == QLatin1String(".") ? divisionFolder(media) : QFileInfo(info.path()).fileName();
    if (copy > 1)
        folder += QStringLiteral(" (%1)").arg(copy);
    QString day;
    // The first arg() fills both %1 places: year 2024, month 5, day 7 give "2024/2024-05-07".
    if (media.year() == 0)
        day = QStringLiteral("Undated");
    else
        day = QStringLiteral("%1/%1-%2-%3")
                  .arg(media.year(), 4, 10, QLatin1Char('0'))
                  .arg(media.month(), 2, 10, QLatin1Char('0'))
                  .arg(media.day(), 2, 10, QLatin1Char('0'));
    return day + QLatin1Char('/') + folder + QLatin1Char('/') + info.fileName();
}

QString backupFolderName(const QDateTime &time)
{
    // The quotes keep the letters of Backup from being read as format codes; "a", for one, stands
    // for am/pm.
    return time.toString(QStringLiteral("yyyy/yyyy-MM-dd/'Backup' HHmmss"));
}

QString partialPathOf(const QString &finalPath)
{
    const QFileInfo info(finalPath);
    // The partial file lies in the final file's own folder, so giving it its name is a rename
    // within one file system.
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1String(kPartialSuffix);
}

bool isPartialPath(const QString &path)
{
    return path.endsWith(QLatin1String(kPartialSuffix));
}
