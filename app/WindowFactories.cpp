#include "WindowFactories.h"

#include "TRVAppDelegate.h"
#include "TRVFormatWindowController.h"
#include "TRVWindowLauncher.h"

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    Q_UNUSED(app);
    launcher.setFactory(TRVWindowLauncher::FormatWindow, [] { return new TRVFormatWindowController(); });
}
