#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// Where things go in a library folder. Recordings keep the camera's names in a folder per day of
// their start, so the library scans like a card:
//     2024/2024-05-17/Normal/alwa_20240517_082930_F.mp4
// The card's settings and drive-record files are kept per backup, beside that day's recordings:
//     2024/2024-05-19/Backup 101500/config.bin, .../Backup 101500/DrvInfo/torva_000.drv

inline constexpr char kLibraryIndexName[] = "library.sqlite";
// Files being copied carry this ending behind a dot, so no scan takes them for recordings.
inline constexpr char kPartialSuffix[] = ".torva-partial";

// A file found on the card (or in the library), its path relative to the walked folder.
struct FoundFile
{
    QString relativePath;
    QString absolutePath;
    qint64 size = 0;
    qint64 mtimeMs = 0;
};

struct CardFiles
{
    QVector<FoundFile> recordings; // every recording, no limit on their number
    QVector<FoundFile> driveRecords; // *.drv and *.obd
    QVector<FoundFile> settings; // config.bin at the root
};

// Walks a card (or a library) below root; links are not followed, and the library's own index,
// partial copies and hidden files are left out.
CardFiles walkCard(const QString &root);

// "2024/2024-05-17/Normal/alwa_20240517_082930_F.mp4" for a recording found at relativePath on
// the card; copy 2, 3, ... of one name with other content goes to "Normal (2)" and so on.
QString libraryPathOfRecording(const QString &cardRelativePath, int copy = 1);

// "2024/2024-05-19/Backup 101500" for a backup started at time (local time).
QString backupFolderName(const QDateTime &time);

// The partial name the copy of finalPath is written under.
QString partialPathOf(const QString &finalPath);
bool isPartialPath(const QString &path);
