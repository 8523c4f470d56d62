/*
 * Filters the window's close event: while the launcher reports a busy window the event is stopped
 * and the user told, otherwise closing() is emitted and the event goes on.
 */
#include "TRVCloseGuard.h"

#include "SystemHelpers.h"
#include "TRVTexts.h"
#include "TRVWindowLauncher.h"

#include <QEvent>
#include <QWidget>

TRVCloseGuard::TRVCloseGuard(QWidget *window, TRVWindowLauncher *launcher, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_launcher(launcher)
{
    m_window->installEventFilter(this);
}

bool TRVCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        if (QWidget *busy = m_launcher->busyWindow()) {
            // Ignoring the event keeps the window open; returning true below keeps it from
            // reaching the window's own handler.
            event->ignore();
            busy->raise();
            showAlert(m_window, QStringLiteral("TORVA"), trText("msg.quit_while_formatting"));
            return true;
        }
        emit closing();
    }
    return QObject::eventFilter(watched, event);
}
