#pragma once

class QString;
class QWidget;
class TRVAppDelegate;
class TRVWindowLauncher;

// Tells the launcher how to make each of the main window's other windows.
void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app);

// Opens a new settings window on a settings file of the user's instead of the card's, replacing
// the settings window opened before.
QWidget *openSettingsWindowOnFile(TRVWindowLauncher &launcher, const QString &settingFilePath);
