/*
 * Makes FAT32 card images as sparse files and looks inside them, partly by running mkfs.fat,
 * fsck.fat and mcopy and partly by decoding the boot sector directly. makeCardWithSettings chains
 * makeSparse, mkfs.fat and putFile, and stops at the first step that fails. A file that cannot be
 * read comes back as an empty result or zero, so callers check the value.
 */
#include "CardImage.h"

#include "SettingFile.h"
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
    // Offset 71 with 11 bytes is the FAT32 label field, padded with blanks; an unreadable image
    // gives an empty string.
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

std::uint64_t clusterCount(const QString &path)
{
    const QByteArray b = bootSector(path);
    if (b.size() != 512)
        return 0;
    const auto le = [&b](int at, int bytes) {
        std::uint64_t value = 0;
        // Goes from the last byte down, as the fields are little-endian: bytes 0x20 0x01 give
        // 0x01, then 0x0120.
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | std::uint8_t(b[at + i]);
        return value;
    };
    const std::uint64_t perCluster = le(13, 1);
    // Sectors before the data area: the reserved ones plus the FAT count times the sectors per
    // FAT. FAT32 keeps its root directory in clusters, so nothing else comes off.
    const std::uint64_t used = le(14, 2) + le(16, 1) * le(36, 4);
    const std::uint64_t total = le(32, 4);
    return perCluster == 0 || total < used ? 0 : (total - used) / perCluster;
}

bool makeCardWithSettings(const QString &path, std::uint64_t size, const QByteArray &settings)
{
    return makeSparse(path, size)
        && testsupport::runProgram(QStringLiteral("mkfs.fat"),
               { QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-b"), QStringLiteral("6"),
                   QStringLiteral("--"), path })
        == 0
        && putFile(path, QStringLiteral("config.bin"), settings);
}

QByteArray sampleSettings()
{
    QByteArray data(500, '\0');
    // 37 is odd, so the low byte repeats only after 256 steps: 11, 48, 85 and so on.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 37 + 11) & 0xff);
    return data;
}

TRVDefaultSettingsWriter defaultSettingsWriter()
{
    return [](const QString &path) { return writeDefaultSettingFile(path); };
}

} // namespace cardimage
