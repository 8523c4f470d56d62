#pragma once

#include <QFlags>
#include <QRect>

class QScreen;

// Which screen carries the desktop's menu bar (top panel) and dock (task bar), and the
// application-wide presentation options that hide them while a window is in full screen.
// The decisions are pure functions over geometry so they can be checked without real screens.
namespace ScreenExtension {

enum PresentationOption {
    AutoHideMenuBar = 0x1,
    AutoHideDock = 0x2,
};
Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

// Height of the desktop's menu bar as counted by hasDock.
constexpr int kMenuBarThickness = 24;

// True when spaces span all displays (one menu bar, on the first screen); true by default.
bool spansDisplays();
void setSpansDisplays(bool spans);

bool hasMenuBar(bool isFirstScreen, bool spansDisplays);
// A dock takes room when the visible area is narrower than the frame, or lower than the frame
// by more than the menu bar.
bool hasDock(
    const QRect &frame, const QRect &available, bool hasMenuBar, int menuBarThickness = kMenuBarThickness);
PresentationOptions fullscreenPresentationOptions(PresentationOptions current, bool hasMenuBar, bool hasDock);
PresentationOptions nonFullscreenPresentationOptions(
    PresentationOptions current, bool hasMenuBar, bool hasDock);

quint32 displayID(const QScreen *screen);
QScreen *screenWithDisplayID(quint32 id);
bool isScreen(const QScreen *screen, const QScreen *other);
bool hasMenuBar(const QScreen *screen);
bool hasDock(const QScreen *screen);

// The application's current presentation options.
PresentationOptions presentationOptions();
void setPresentationOptions(PresentationOptions options);
void setFullscreenPresentationOptions(const QScreen *screen);
void setNonFullscreenPresentationOptions(const QScreen *screen);

} // namespace ScreenExtension

Q_DECLARE_OPERATORS_FOR_FLAGS(ScreenExtension::PresentationOptions)
