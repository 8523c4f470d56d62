#include "WindowFactories.h"

#include "DriveRecordLocator.h"
#include "SettingFile.h"
#include "TRVAppDelegate.h"
#include "TRVDriveRecordsWindow.h"
#include "TRVFormatWindowController.h"
#include "TRVSettingController.h"
#include "TRVTimeSetupController.h"
#include "TRVWindowLauncher.h"

#include <QDialog>
#include <QString>

#include <utility>

namespace {

// The file the next settings window opens on; empty: the card.
QString &settingsFileToOpen()
{
    static QString path;
    return path;
}

// The formatter puts this default record on a card that had no settings file.
TRVDefaultSettingsWriter defaultSettingsWriter()
{
    return [](const QString &path) { return writeDefaultSettingFile(path); };
}

QWidget *makeSettingsWindow(TRVWindowLauncher &launcher)
{
    const QString file = std::exchange(settingsFileToOpen(), QString());
    auto *window = file.isEmpty() ? new TRVSettingController : new TRVSettingController(file);
    // The formatter opens only where its window exists.
    const bool canFormat = launcher.canOpen(TRVWindowLauncher::FormatWindow);
    window->setFormatAvailable(canFormat);
    if (canFormat) {
        QObject::connect(window, &TRVSettingController::formatRequested, &launcher,
            [&launcher] { launcher.open(TRVWindowLauncher::FormatWindow); });
    }
    return window;
}

} // namespace

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    launcher.setFactory(TRVWindowLauncher::FormatWindow,
        [] { return new TRVFormatWindowController(defaultSettingsWriter()); });
    // The window owns its controller.
    launcher.setFactory(TRVWindowLauncher::ClockWindow,
        [] { return static_cast<QWidget *>((new TRVTimeSetupController)->window()); });
    launcher.setFactory(
        TRVWindowLauncher::SettingsWindow, [&launcher] { return makeSettingsWindow(launcher); });
    launcher.setFactory(TRVWindowLauncher::DriveRecordsWindow, [&app] {
        // The card is searched in the background; the window shows its loading sheet meanwhile.
        const QString openedFolder = app.mediaList()->directoryPath();
        auto *window = new TRVDriveRecordsWindow(QString(), QString());
        window->findFilesFirst([openedFolder] { return findDriveRecordFiles(openedFolder); });
        return window;
    });
    // The settings window's own drive-records button shows its card's flash data; the window
    // belongs to the settings window and goes with it.
    TRVSettingController::setDriveInfoFactory(
        [](const QString &flashDataPath, TRVLoadingSheetHost *, QWidget *parent) {
            QWidget *window = makeDriveRecordsWindow(flashDataPath);
            window->setParent(parent, Qt::Window);
            return window;
        });
}

QWidget *openSettingsWindowOnFile(TRVWindowLauncher &launcher, const QString &settingFilePath)
{
    settingsFileToOpen() = settingFilePath;
    QWidget *window = launcher.open(TRVWindowLauncher::SettingsWindow);
    settingsFileToOpen().clear();
    return window;
}
