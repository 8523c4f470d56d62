/*
 * Holds at most one window of each kind, built on demand by the factory set for that kind and
 * owned here. A window's "busy" property tells whether it is at work: open() brings a busy one to
 * the front and replaces an idle one. closeAll() and the destructor do not look at it, so
 * waitUntilIdle() has to come first where work must be finished.
 */
#include "TRVWindowLauncher.h"

#include "TRVLog.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace {

bool isBusy(const QWidget *window)
{
    // A window without the property reads as idle, since an invalid QVariant converts to false.
    return window && window->property("busy").toBool();
}

void bringToFront(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

TRVWindowLauncher::TRVWindowLauncher(QObject *parent)
    : QObject(parent)
{ }

TRVWindowLauncher::~TRVWindowLauncher()
{
    closeAll();
}

void TRVWindowLauncher::setFactory(Kind kind, Factory factory)
{
    m_factories[size_t(kind)] = std::move(factory);
}

bool TRVWindowLauncher::canOpen(Kind kind) const
{
    return bool(m_factories[size_t(kind)]);
}

QWidget *TRVWindowLauncher::open(Kind kind)
{
    const Factory &factory = m_factories[size_t(kind)];
    if (!factory) {
        TRVLog() << QStringLiteral("no window of kind %1").arg(int(kind));
        return nullptr;
    }
    // Replacing a window at work would drop the end of its work.
    if (QWidget *busy = m_windows[size_t(kind)].get(); isBusy(busy)) {
        bringToFront(busy);
        return busy;
    }
    // The old window goes first, so two windows of a kind never edit the same file at once.
    m_windows[size_t(kind)].reset();
    std::unique_ptr<QWidget> window(factory());
    if (!window)
        return nullptr;
    // The launcher's unique_ptr owns the window, so closing must only hide it; otherwise it would
    // be deleted twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    bringToFront(window.get());
    // Stored before opened() is emitted, so a slot that asks window() gets the new one.
    m_windows[size_t(kind)] = std::move(window);
    QWidget *shown = m_windows[size_t(kind)].get();
    emit opened(kind, shown);
    return shown;
}

QWidget *TRVWindowLauncher::window(Kind kind) const
{
    return m_windows[size_t(kind)].get();
}

void TRVWindowLauncher::closeAll()
{
    for (auto &window : m_windows)
        window.reset();
}

QWidget *TRVWindowLauncher::busyWindow() const
{
    for (const auto &window : m_windows) {
        if (isBusy(window.get()))
            return window.get();
    }
    return nullptr;
}

void TRVWindowLauncher::waitUntilIdle()
{
    // Looked up afresh each round, as the events just handled may have ended the work or left
    // another window busy.
    while (QWidget *busy = busyWindow()) {
        TRVLog() << "waiting for a window at work before quitting";
        bringToFront(busy);
        // Sleeps until an event comes, and handling it lets the busy window get on with its work.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
