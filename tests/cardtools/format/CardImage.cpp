#include "CardImage.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace cardimage {

bool makeSparse(const QString &path, std::uint64_t size)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(qint64(size));
}

QByteArray bootSector(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(512) : QByteArray();
}

int fsckStatus(const QString &path)
{
    return testsupport::runProgram(QStringLiteral("fsck.fat"), { QStringLiteral("-n"), path });
}

QString label(const QString &path)
{
    return QString::fromLatin1(bootSector(path).mid(71, 11)).trimmed();
}

bool putFile(const QString &image, const QString &name, const QByteArray &data)
{
    QTemporaryDir dir;
    const QString source = testsupport::touchFile(dir.path(), name, data);
    return testsupport::runProgram(QStringLiteral("mcopy"),
               { QStringLiteral("-o"), QStringLiteral("-i"), image, source, QStringLiteral("::") + name })
        == 0;
}

QByteArray getFile(const QString &image, const QString &name)
{
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(name);
    if (testsupport::runProgram(QStringLiteral("mcopy"),
            { QStringLiteral("-n"), QStringLiteral("-i"), image, QStringLiteral("::") + name, target })
        != 0)
        return {};
    QFile file(target);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sampleSettings()
{
    QByteArray data(500, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 37 + 11) & 0xff);
    return data;
}

} // namespace cardimage
