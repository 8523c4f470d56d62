/*
 * Creates the folders and empty files that scans run over. A failure ends the run in
 * createFiles(), while createRawFile() returns false and leaves it to the caller.
 */
#include "RecordingTree.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace recordingtree {

void createFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create a test file");
    }
}

QStringList alwaysNames(int count, int firstSecond)
{
    QStringList names;
    names.reserve(count);
    for (int i = firstSecond; i < firstSecond + count; ++i) {
        // Past a day the date moves on, so every name is a valid, distinct time.
        const int day = 1 + i / 86400 % 28;
        // Months have 28 days here: second 86400 gives 20230102_000000, and 28 * 86400 gives
        // 20230201_000000.
        const int month = 1 + i / (86400 * 28) % 12;
        const int second = i % 86400;
        names << QString::asprintf(
            "alwa_2023%02d%02d_%02d%02d%02d_F.MP4", month, day, second / 3600, second / 60 % 60, second % 60);
    }
    return names;
}

bool createRawFile(const QByteArray &path)
{
    // QFile takes a QString, which cannot carry bytes that are not valid text.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace recordingtree
