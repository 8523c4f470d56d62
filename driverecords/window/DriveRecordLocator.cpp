/*
 * Finds the flash-data file and the OBD file beside it by trying up to three roots in turn: the
 * card volume, a USB volume that holds the flash-data path, and the opened folder.
 */
#include "DriveRecordLocator.h"

#include "DriveRecordKinds.h"
#include "VolumeQueries.h"

#include <QDir>
#include <QFileInfo>

DriveRecordPaths driveRecordFilesIn(const QString &cardRoot)
{
    DriveRecordPaths paths;
    if (cardRoot.isEmpty())
        return paths;
    const QString flashData = QDir(cardRoot).filePath(QLatin1String(kFlashDataRelativePath));
    if (QFileInfo(flashData).isFile())
        paths.flashData = flashData;
    const QDir folder(QFileInfo(flashData).absolutePath());
    // Sorting by name makes the choice repeatable: of a.obd and b.obd, a.obd is taken.
    const QStringList obd = folder.entryList({ QStringLiteral("*.obd") }, QDir::Files, QDir::Name);
    if (!obd.isEmpty())
        paths.obd = folder.filePath(obd.first());
    return paths;
}

DriveRecordPaths findDriveRecordFiles(const QString &openedFolder)
{
    if (const std::optional<ZNUSBDiskEntity> card = findCardVolume()) {
        const DriveRecordPaths paths = driveRecordFilesIn(card->mountedURL().toLocalFile());
        // A card with only an OBD file does not end the search.
        if (!paths.flashData.isEmpty())
            return paths;
    }
    const QUrl volume = findUSBVolumeContainingFile(QLatin1String(kFlashDataRelativePath));
    if (!volume.isEmpty())
        return driveRecordFilesIn(volume.toLocalFile());
    return driveRecordFilesIn(openedFolder);
}
