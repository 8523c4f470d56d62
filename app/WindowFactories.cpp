#include "WindowFactories.h"

#include "TRVAppDelegate.h"
#include "TRVFormatWindowController.h"
#include "TRVTimeSetupController.h"
#include "TRVWindowLauncher.h"

#include <QDialog>

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    Q_UNUSED(app);
    launcher.setFactory(TRVWindowLauncher::FormatWindow, [] { return new TRVFormatWindowController(); });
    // The window owns its controller.
    launcher.setFactory(TRVWindowLauncher::ClockWindow,
        [] { return static_cast<QWidget *>((new TRVTimeSetupController)->window()); });
}
