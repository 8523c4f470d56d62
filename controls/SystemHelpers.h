#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Moves `view` so that it is centred horizontally on `reference`; its vertical position is kept.
// Both frames are taken in the coordinates of the view's parent. An absent view counts as a zero frame.
void centerViewHorizontally(QWidget *view, const QWidget *reference);

// Moves the window (its frame, title bar included once it has one) to the middle of its screen's
// available area, the part that no panel or dock covers.
void centerOnScreen(QWidget *window);

// Called once the alert is dismissed, with the alert (still alive) and its return code.
using AlertEndCallback = std::function<void(QMessageBox *alert, int returnCode)>;

// Window-modal warning box with one "OK" button, titled with the application's display name and
// wide enough for that title; returns at once. The box deletes itself after the callback has run.
void showAlertSheet(
    QWidget *window, const QString &title, const QString &text, const AlertEndCallback &endCallback = {});

// showAlertSheet without a callback.
void showAlert(QWidget *window, const QString &title, const QString &text);

// The same box for a success (something saved or written): the information icon, not the warning.
void showSuccessSheet(
    QWidget *window, const QString &title, const QString &text, const AlertEndCallback &endCallback = {});

// showSuccessSheet without a callback.
void showSuccess(QWidget *window, const QString &title, const QString &text);

// Titles a box of the caller's own as the alerts are (the application's display name) and makes it
// wide enough for that title.
void fitAlertTitle(QMessageBox *box);

// Window-modal warning box that asks before something that cannot be undone: a button that does it
// and a cancel button (the default, and Escape). `onConfirm` runs only when the user went ahead.
// Returns the box, which deletes itself when closed.
QMessageBox *showConfirmSheet(QWidget *window, const QString &title, const QString &text,
    const QString &confirmLabel, const QString &cancelLabel, const std::function<void()> &onConfirm);
