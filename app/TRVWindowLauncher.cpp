#include "TRVWindowLauncher.h"

#include "TRVLog.h"

#include <QWidget>

TRVWindowLauncher::TRVWindowLauncher(QObject *parent)
    : QObject(parent)
{
}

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
    // The old window goes first, so two windows of a kind never edit the same file at once.
    m_windows[size_t(kind)].reset();
    std::unique_ptr<QWidget> window(factory());
    if (!window)
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    window->raise();
    window->activateWindow();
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
