#include "WindowFactories.h"

#include "TRVAppDelegate.h"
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

QWidget *makeSettingsWindow(TRVWindowLauncher &launcher)
{
    const QString file = std::exchange(settingsFileToOpen(), QString());
    auto *window = file.isEmpty() ? new TRVSettingController : new TRVSettingController(file);
    // The formatter and the drive records open only where their windows exist.
    const bool canFormat = launcher.canOpen(TRVWindowLauncher::FormatWindow);
    window->setFormatAvailable(canFormat);
    if (canFormat) {
        QObject::connect(window, &TRVSettingController::formatRequested, &launcher,
            [&launcher] { launcher.open(TRVWindowLauncher::FormatWindow); });
    }
    if (launcher.canOpen(TRVWindowLauncher::DriveRecordsWindow)) {
        QObject::connect(window, &TRVSettingController::driveRecordsRequested, &launcher,
            [&launcher] { launcher.open(TRVWindowLauncher::DriveRecordsWindow); });
    }
    return window;
}

} // namespace

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    Q_UNUSED(app);
    launcher.setFactory(TRVWindowLauncher::FormatWindow, [] { return new TRVFormatWindowController(); });
    // The window owns its controller.
    launcher.setFactory(TRVWindowLauncher::ClockWindow,
        [] { return static_cast<QWidget *>((new TRVTimeSetupController)->window()); });
    launcher.setFactory(
        TRVWindowLauncher::SettingsWindow, [&launcher] { return makeSettingsWindow(launcher); });
}

QWidget *openSettingsWindowOnFile(TRVWindowLauncher &launcher, const QString &settingFilePath)
{
    settingsFileToOpen() = settingFilePath;
    QWidget *window = launcher.open(TRVWindowLauncher::SettingsWindow);
    settingsFileToOpen().clear();
    return window;
}
