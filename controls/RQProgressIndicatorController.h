#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <optional>

class RQProgressIndicator;

// The one object that draws the listed progress bars over a copy of the application icon,
// sets it as the window icon and tells the desktop launcher the progress.
class RQProgressIndicatorController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 128;
    static constexpr int kRowHeight = 16;
    static constexpr int kRedrawDelayMs = 100;

    static RQProgressIndicatorController *sharedInstance();
    static bool hasSharedInstance();

    void addProgressIndicator(RQProgressIndicator *bar);
    void removeProgressIndicator(RQProgressIndicator *bar);
    const QList<RQProgressIndicator *> &progressIndicators() const { return m_progressIndicators; }

    // Redraws later, replacing any redraw already asked for.
    void scheduleRedraw(int delayMs = kRedrawDelayMs);
    bool isRedrawScheduled() const { return m_redrawTimer.isActive(); }

    // Draws the listed bars over the saved icon; *animating tells whether a barber pole was drawn.
    QPixmap renderDockIcon(bool *animating = nullptr);
    QPixmap dockIcon() const { return m_dockIcon; }
    QPixmap lastDrawnIcon() const { return m_lastDrawnIcon; }

    // Null images fall back to the drawn stripes.
    void setBarImages(const QPixmap &blue, const QPixmap &grey, const QPixmap &barber);
    // The icon to draw over (taken from the application icon when the instance is made).
    void setDockIcon(const QIcon &icon);
    void setClock(std::function<qint64()> clock);

    // Launcher entry: progress 0..1 of the first determinate bar, visible while any bar is listed.
    struct LauncherProgress
    {
        double progress = 0.0;
        bool visible = false;
        bool operator==(const LauncherProgress &o) const
        {
            return progress == o.progress && visible == o.visible;
        }
    };
    LauncherProgress launcherProgress() const;
    static QString launcherObjectPath() { return QStringLiteral("/com/torva/viewer"); }
    static QString launcherAppUri() { return QStringLiteral("application://torva-viewer.desktop"); }
    void setLauncherConnection(const QDBusConnection &connection);

public slots:
    void drawProgressIndicators();
    void restoreIcon();

private:
    explicit RQProgressIndicatorController(QObject *parent);
    void drawBarRow(QPainter &painter, RQProgressIndicator *bar, int row, bool *animating);
    void drawStripes(QPainter &painter, qreal length, qreal rowBottom);
    void sendLauncherProgress();

    QList<RQProgressIndicator *> m_progressIndicators;
    QIcon m_savedIcon;
    QPixmap m_dockIcon;
    QPixmap m_lastDrawnIcon;
    QPixmap m_blueBar;
    QPixmap m_greyBar;
    QPixmap m_barberBar;
    qint64 m_lastSpin = 0;
    QTimer m_redrawTimer;
    std::function<qint64()> m_clock;
    QDBusConnection m_launcherConnection;
    std::optional<LauncherProgress> m_lastSent;
};
