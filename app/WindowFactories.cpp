#include "WindowFactories.h"

#include "TRVAppDelegate.h"
#include "TRVWindowLauncher.h"

void registerWindowFactories(TRVWindowLauncher &launcher, TRVAppDelegate &app)
{
    // One factory per window kind; a kind without one opens nothing.
    Q_UNUSED(launcher);
    Q_UNUSED(app);
}
