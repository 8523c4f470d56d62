#pragma once

#include <QString>

// A window that can show a small modal progress sheet over itself while a view of it reads a file
// in the background. Views ask their host through this, so they need not know the window.
class TRVLoadingSheetHost
{
public:
    virtual ~TRVLoadingSheetHost() = default;

    // Shows the sheet with the text; it closes by itself after a while if nobody hides it.
    virtual void showLoading(const QString &text) = 0;
    // Asks the sheet to close; it does so within half a second.
    virtual void hideLoading() = 0;
};
