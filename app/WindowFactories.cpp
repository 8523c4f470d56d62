#include "WindowFactories.h"

#include "DriveRecordLocator.h"
#include "TRVAppDelegate.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVWindowLauncher.h"

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    launcher.setFactory(TRVWindowLauncher::DriveRecordsWindow, [&app] {
        // The card is searched in the background; the window shows its loading sheet meanwhile.
        const QString openedFolder = app.mediaList()->directoryPath();
        auto *window = new TRVDriveRecordsWindow(QString(), QString());
        window->findFilesFirst([openedFolder] { return findDriveRecordFiles(openedFolder); });
        return window;
    });
}
