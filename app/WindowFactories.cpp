#include "WindowFactories.h"

#include "TRVAppDelegate.h"
#include "TRVTimeSetupController.h"
#include "TRVWindowLauncher.h"

#include <QDialog>

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    Q_UNUSED(app);
    // The window owns its controller.
    launcher.setFactory(TRVWindowLauncher::ClockWindow,
        [] { return static_cast<QWidget *>((new TRVTimeSetupController)->window()); });
}
