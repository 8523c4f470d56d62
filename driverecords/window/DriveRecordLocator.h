#pragma once

#include <QString>

// Where the drive-record files of the camera's card are.
struct DriveRecordPaths
{
    QString flashData; // "DrvInfo/torva_000.drv" on the card, or empty
    QString obd; // the first ".obd" file beside it, or empty
};

// Looks on the camera's card (a USB volume), then in the folder opened in the main window (a copy
// of the card, or the demo card). Asks the volume service, so call it off the GUI thread.
DriveRecordPaths findDriveRecordFiles(const QString &openedFolder);

// The files under one card root; empty paths for what is not there.
DriveRecordPaths driveRecordFilesIn(const QString &cardRoot);
