/*
 * Gives the format window two callbacks: one compares the card's recordings with the library, the
 * other is the caller's backUpFirst.
 */
#include "LibraryFormatGuard.h"

#include "LibrarySettings.h"
#include "TRVCardBackup.h"
#include "TRVFormatWindowController.h"

void installLibraryFormatGuard(const std::function<void(const ZNUSBDiskEntity &)> &backUpFirst)
{
    TRVFormatWindowController::setFormatGuard({ [](const ZNUSBDiskEntity &volume) {
                                                   // Read when the check runs, so a library chosen
                                                   // after the guard was installed counts.
                                                   const QString library = libraryFolderSetting();
                                                   const QString card = volume.mountedURL().toLocalFile();
                                                   // Without a local mount path there is nothing to
                                                   // compare, hence -1.
                                                   if (card.isEmpty())
                                                       return -1;
                                                   return recordingsNotInLibrary(card, library);
                                               },
        backUpFirst });
}
