#pragma once

class TRVAppDelegate;
class TRVWindowLauncher;

// Tells the launcher how to make each of the main window's other windows.
void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app);
