/*
 * Works out from screen geometry whether a screen has a menu bar and a dock, and turns that into
 * flags in one process-wide options value. The overloads taking a QScreen gather the geometry and
 * the spanning setting, then call the pure ones. Entering full screen adds flags and leaving
 * removes them, with the result only stored here.
 */
#include "ScreenExtension.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

namespace ScreenExtension {

namespace {
bool g_spansDisplays = true;
PresentationOptions g_presentationOptions;
} // namespace

bool spansDisplays()
{
    return g_spansDisplays;
}

void setSpansDisplays(bool spans)
{
    g_spansDisplays = spans;
}

bool hasMenuBar(bool isFirstScreen, bool spans)
{
    // Without spanning, every screen has its own menu bar.
    return !spans || isFirstScreen;
}

bool hasDock(const QRect &frame, const QRect &available, bool menuBar, int menuBarThickness)
{
    if (available.width() < frame.width())
        return true;
    // For a frame 1080 high with a 24-pixel menu bar, an available height of 1056 means no dock,
    // while 1016 means one, as 1080 > 1040.
    return frame.height() > available.height() + (menuBar ? menuBarThickness : 0);
}

PresentationOptions fullscreenPresentationOptions(PresentationOptions current, bool menuBar, bool dock)
{
    if (menuBar)
        current |= AutoHideMenuBar;
    // The dock is hidden along with the menu bar even where no dock was found. Flags already set
    // are kept.
    if (menuBar || dock)
        current |= AutoHideDock;
    return current;
}

PresentationOptions nonFullscreenPresentationOptions(PresentationOptions current, bool menuBar, bool dock)
{
    if (menuBar)
        current &= ~PresentationOptions(AutoHideMenuBar);
    if (menuBar || dock)
        current &= ~PresentationOptions(AutoHideDock);
    return current;
}

quint32 displayID(const QScreen *screen)
{
    // Qt has no display number; the connector name is stable while the screen is attached.
    return screen ? quint32(qHash(screen->name())) : 0;
}

QScreen *screenWithDisplayID(quint32 id)
{
    // Ids are worked out afresh from the attached screens, so an unknown one gives null.
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (displayID(screen) == id)
            return screen;
    }
    return nullptr;
}

bool isScreen(const QScreen *screen, const QScreen *other)
{
    // Two null screens don't count as the same screen.
    return screen && other && displayID(screen) == displayID(other);
}

bool hasMenuBar(const QScreen *screen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // A null screen is never the first one.
    const bool first = !screens.isEmpty() && isScreen(screens.first(), screen);
    return hasMenuBar(first, g_spansDisplays);
}

bool hasDock(const QScreen *screen)
{
    if (!screen)
        return false;
    return hasDock(screen->geometry(), screen->availableGeometry(), hasMenuBar(screen));
}

PresentationOptions presentationOptions()
{
    return g_presentationOptions;
}

void setPresentationOptions(PresentationOptions options)
{
    g_presentationOptions = options;
}

void setFullscreenPresentationOptions(const QScreen *screen)
{
    setPresentationOptions(
        fullscreenPresentationOptions(g_presentationOptions, hasMenuBar(screen), hasDock(screen)));
}

void setNonFullscreenPresentationOptions(const QScreen *screen)
{
    // Clears the flags the full-screen call set, provided the screen's menu bar and dock are
    // judged the same as then.
    setPresentationOptions(
        nonFullscreenPresentationOptions(g_presentationOptions, hasMenuBar(screen), hasDock(screen)));
}

} // namespace ScreenExtension
