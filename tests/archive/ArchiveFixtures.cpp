/*
 * Makes cards to back up and checks a library against the card it came from. writeGeneratedCard()
 * is quick and can be repeated from its seed, while demoCard() hands out one shared card.
 * libraryHoldsCard() goes from the index to the files, then from the card to the index, and last
 * over the folder for leftovers; it stops at the first thing wrong and returns it as text. Both
 * directions rest on sha256Hex(), so content is compared and not only names.
 */
#include "ArchiveFixtures.h"

#include "DemoCard.h"
#include "LibraryLayout.h"
#include "TRVLibraryIndex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace archivetest {

// Gives 64 lowercase hex digits, the form kept in the index rows, or an empty array when the file
// cannot be opened. An empty file still has a full hash, so the two cases differ.
QByteArray sha256Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

QStringList writeGeneratedCard(const QString &root, int recordings, int bytesEach, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList paths;
    for (int i = 0; i < recordings; ++i) {
        // Two recordings share a minute, front and then rear: 0 gives 080000_F, 1 gives 080000_R,
        // 2 gives 080100_F, and 120 moves on to 090000_F.
        const int minute = i / 2;
        const QString name = QStringLiteral("alwa_20240517_%1%2%3_%4.mp4")
                                 .arg(8 + minute / 60, 2, 10, QLatin1Char('0'))
                                 .arg(minute % 60, 2, 10, QLatin1Char('0'))
                                 .arg(0, 2, 10, QLatin1Char('0'))
                                 .arg(i % 2 ? QLatin1Char('R') : QLatin1Char('F'));
        const QString relative = QStringLiteral("Normal/") + name;
        QDir().mkpath(root + QStringLiteral("/Normal"));
        QFile file(root + QLatin1Char('/') + relative);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray bytes(bytesEach, Qt::Uninitialized);
        // Fills whole 32-bit words, 1024 of them for 4096 bytes, so bytesEach should be a multiple
        // of 4 for the seed to decide all the content. One generator runs through all the files,
        // which makes each differ from the last.
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytesEach / 4);
        file.write(bytes);
        paths << relative;
    }
    // Neither this file nor the drive record is in the returned list, but a backup counts both: n
    // recordings make n + 2 files copied.
    QFile config(root + QStringLiteral("/config.bin"));
    if (config.open(QIODevice::WriteOnly))
        config.write(QByteArray(500, 'c'));
    QDir().mkpath(root + QStringLiteral("/DrvInfo"));
    QFile drv(root + QStringLiteral("/DrvInfo/torva_000.drv"));
    if (drv.open(QIODevice::WriteOnly))
        drv.write(QByteArray(12, '\0'));
    return paths;
}

// The tests of one program share this card, so they must only read it. An empty string means it
// could not be written.
QString demoCard()
{
    // Made once per test program and removed at its end.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/torva-tests-archive-demo-XXXXXX"));
    static const bool written = folder.isValid() && DemoCard::write(folder.path() + QStringLiteral("/card"));
    return written ? folder.path() + QStringLiteral("/card") : QString();
}

QString libraryHoldsCard(const QString &card, const QString &library)
{
    TRVLibraryIndex index(library);
    QString error;
    if (!index.open(&error))
        return error;
    if (index.integrityCheck() != QLatin1String("ok"))
        return QStringLiteral("integrity: ") + index.integrityCheck();
    // Holds one name for each hash, so recordings with equal bytes but different names would hide
    // one another; cards checked here need distinct content.
    QHash<QByteArray, QString> byHash;
    // Goes over all rows, also those of another card, so a library holding several cards can be
    // checked against each in turn.
    for (const LibraryRecording &row : index.recordings()) {
        const QString path = index.absolutePath(row.path);
        if (sha256Hex(path) != row.sha256)
            return QStringLiteral("the file of the row %1 does not have its hash").arg(row.path);
        if (QFileInfo(path).fileName() != row.name)
            return QStringLiteral("the row %1 is not named %2").arg(row.path, row.name);
        byHash.insert(row.sha256, row.name);
    }
    for (const FoundFile &file : walkCard(card).recordings) {
        const QString name = QFileInfo(file.relativePath).fileName();
        // A hash that is not in the library gives an empty name, which no file on the card can
        // have.
        if (byHash.value(sha256Hex(file.absolutePath)) != name)
            return QStringLiteral("the card's %1 is not in the library").arg(file.relativePath);
    }
    QDirIterator it(library, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isPartialPath(path))
            return QStringLiteral("a partial copy is left: ") + path;
    }
    return {};
}

} // namespace archivetest
