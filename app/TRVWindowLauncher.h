#pragma once

#include <QObject>

#include <array>
#include <functional>
#include <memory>

class QWidget;

// Opens the main window's other windows (settings, clock, card formatter, drive records). Each
// opening makes a fresh window from its factory and replaces, and so releases, the one of the same
// kind opened before; the launcher owns them all, so the main window does not grow with them.
// A window at work that must not be replaced (a card being formatted) says so with a bool property
// "busy" that has a change signal: opening its kind again brings it to the front instead.
class TRVWindowLauncher : public QObject
{
    Q_OBJECT
public:
    enum Kind { SettingsWindow, ClockWindow, FormatWindow, DriveRecordsWindow };
    static constexpr int kKindCount = 4;

    // Makes a new top-level window, not shown yet; nullptr when it cannot be made.
    using Factory = std::function<QWidget *()>;

    explicit TRVWindowLauncher(QObject *parent = nullptr);
    ~TRVWindowLauncher() override;

    void setFactory(Kind kind, Factory factory);
    bool canOpen(Kind kind) const;

    // Makes and shows a new window of the kind, replacing the earlier one; nullptr without a factory.
    // A busy window of the kind is shown again instead.
    QWidget *open(Kind kind);
    // The window of the kind opened last, or nullptr.
    QWidget *window(Kind kind) const;
    // Releases every window (before the main window goes away).
    void closeAll();

    // The first window that says it is busy, or nullptr.
    QWidget *busyWindow() const;
    // Runs the event loop until no window is busy.
    void waitUntilIdle();

signals:
    void opened(TRVWindowLauncher::Kind kind, QWidget *window);

private:
    std::array<Factory, kKindCount> m_factories;
    std::array<std::unique_ptr<QWidget>, kKindCount> m_windows;
};
