/*
 * Keeps a list of progress bars and, from a single-shot timer, paints them in rows over a copy of
 * the application icon. Changes to the list only start the timer; when it fires, the icon is
 * rendered, set as window icon and the launcher is told over D-Bus if its values changed. An
 * indeterminate bar makes each redraw ask for the next, which keeps its pole moving. Bars are held
 * by raw pointer and must be removed before they are destroyed.
 */
#include "RQProgressIndicatorController.h"

#include "RQProgressIndicator.h"
#include "ResourceImages.h"
#include "TRVTexts.h"

#include <QApplication>
#include <QDBusMessage>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {

// Reads as null again once the application, its parent, has deleted the instance.
QPointer<RQProgressIndicatorController> g_instance;
// Shared by every redraw so the pole keeps moving from where it was.
double g_barberOffset = 32.0;

// Offset is counted up from the row's lower edge: in the bottom row, which ends at 128, offset 0
// and height 11 cover y 117 to 128.
struct Stripe
{
    int offset;
    int height;
    QColor done;
    QColor rest;
};

// Order matters, because the narrower bands that follow are painted over the first one.
const Stripe kStripes[] = {
    { 0, 11, QColor(129, 204, 255), QColor(241, 241, 241) },
    { 3, 6, QColor(105, 183, 255), QColor(228, 228, 228) },
    { 4, 4, QColor(94, 171, 254), QColor(210, 210, 210) },
    { 5, 2, QColor(76, 148, 229), QColor(200, 200, 200) },
    { 11, 1, QColor(94, 147, 213), QColor(200, 210, 210) },
    { 12, 1, QColor(59, 120, 185), QColor(160, 160, 160) },
};

QPixmap iconPixmap(const QIcon &icon)
{
    const int size = RQProgressIndicatorController::kIconSize;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    if (!icon.isNull()) {
        QPainter painter(&pixmap);
        // Drawing into the full square scales up an icon that only offers a smaller pixmap.
        painter.drawPixmap(QRect(0, 0, size, size), icon.pixmap(size, size));
    }
    return pixmap;
}

} // namespace

RQProgressIndicatorController *RQProgressIndicatorController::sharedInstance()
{
    // The application object must exist by now: it becomes the parent, and the constructor reads
    // its window icon.
    if (!g_instance)
        g_instance = new RQProgressIndicatorController(QCoreApplication::instance());
    return g_instance;
}

bool RQProgressIndicatorController::hasSharedInstance()
{
    return !g_instance.isNull();
}

// The icon is read before any bar has been drawn over it. m_savedIcon must stay declared ahead of
// m_dockIcon, which is initialised from it.
RQProgressIndicatorController::RQProgressIndicatorController(QObject *parent)
    : QObject(parent)
    , m_savedIcon(QApplication::windowIcon())
    , m_dockIcon(iconPixmap(m_savedIcon))
    , m_blueBar(imageNamed(QStringLiteral("blueProgress")))
    , m_greyBar(imageNamed(QStringLiteral("greyProgress")))
    , m_barberBar(imageNamed(QStringLiteral("barberProgress")))
    , m_clock(&RQProgressIndicator::steadyNowMs)
    , m_launcherConnection(QDBusConnection::sessionBus())
{
    m_lastSpin = m_clock();
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &RQProgressIndicatorController::drawProgressIndicators);
}

void RQProgressIndicatorController::addProgressIndicator(RQProgressIndicator *bar)
{
    if (!bar || m_progressIndicators.contains(bar))
        return;
    m_progressIndicators.append(bar);
    scheduleRedraw();
}

void RQProgressIndicatorController::removeProgressIndicator(RQProgressIndicator *bar)
{
    // When nothing was removed no redraw is needed. After the last bar goes, the redraw puts the
    // saved icon back.
    if (!m_progressIndicators.removeAll(bar))
        return;
    scheduleRedraw();
}

void RQProgressIndicatorController::scheduleRedraw(int delayMs)
{
    // Starting a running timer restarts it, so a burst of calls ends in one redraw timed from the
    // last call.
    m_redrawTimer.start(delayMs);
}

void RQProgressIndicatorController::setBarImages(
    const QPixmap &blue, const QPixmap &grey, const QPixmap &barber)
{
    m_blueBar = blue;
    m_greyBar = grey;
    m_barberBar = barber;
}

void RQProgressIndicatorController::setDockIcon(const QIcon &icon)
{
    m_savedIcon = icon;
    m_dockIcon = iconPixmap(icon);
}

void RQProgressIndicatorController::setClock(std::function<qint64()> clock)
{
    m_clock = clock ? std::move(clock) : std::function<qint64()>(&RQProgressIndicator::steadyNowMs);
}

void RQProgressIndicatorController::setLauncherConnection(const QDBusConnection &connection)
{
    m_launcherConnection = connection;
    // Forgetting the last values makes the next redraw send them on the new connection even if
    // they are unchanged.
    m_lastSent.reset();
}

QPixmap RQProgressIndicatorController::renderDockIcon(bool *animating)
{
    bool spinning = false;
    // Painting on a copy keeps m_dockIcon free of bars, so frames don't pile up.
    QPixmap icon = m_dockIcon.copy();
    if (!m_progressIndicators.isEmpty()) {
        QPainter painter(&icon);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // A bar's list position is its row, so removing one moves the later bars down. Eight rows
        // of 16 fill the 128 pixels; a ninth would lie above the icon.
        for (int i = 0; i < m_progressIndicators.size(); ++i)
            drawBarRow(painter, m_progressIndicators.at(i), i, &spinning);
    }
    if (animating)
        *animating = spinning;
    return icon;
}

void RQProgressIndicatorController::drawBarRow(
    QPainter &painter, RQProgressIndicator *bar, int row, bool *animating)
{
    // Rows count up from the icon's lower edge.
    const qreal rowBottom = kIconSize - kRowHeight * row;
    if (bar->isIndeterminate()) {
        const qint64 now = m_clock();
        double seconds = double(now - m_lastSpin) / 1000.0;
        // Only the part of a second counts, so a gap of 0.1 s or 3.1 s moves the pole 4.8 pixels.
        g_barberOffset -= 48.0 * (seconds - std::floor(seconds));
        // Wraps around, for example from 2.0 - 4.8 = -2.8 to 29.2.
        if (g_barberOffset < 0.0)
            g_barberOffset += 32.0;
        if (!m_barberBar.isNull())
            painter.drawPixmap(QPointF(-g_barberOffset, rowBottom - m_barberBar.height()), m_barberBar);
        // A second indeterminate bar in the same frame then sees almost no elapsed time, so the
        // shared offset isn't advanced twice.
        m_lastSpin = now;
        *animating = true;
        return;
    }
    const qreal length = float(bar->fractionDone() * kIconSize);
    // Both images are needed, or the stripes are drawn. At half progress they start at x -64 and
    // 64, so a blue image 128 wide ends where the grey one begins.
    if (!m_blueBar.isNull() && !m_greyBar.isNull()) {
        painter.drawPixmap(QPointF(length - kIconSize, rowBottom - m_blueBar.height()), m_blueBar);
        painter.drawPixmap(QPointF(length, rowBottom - m_greyBar.height()), m_greyBar);
        return;
    }
    drawStripes(painter, length, rowBottom);
}

void RQProgressIndicatorController::drawStripes(QPainter &painter, qreal length, qreal rowBottom)
{
    // Saving and restoring keeps the opacity from carrying over to the next bar's row.
    painter.save();
    painter.setOpacity(0.78);
    for (const Stripe &stripe : kStripes)
        painter.fillRect(
            QRectF(0, rowBottom - stripe.offset - stripe.height, length, stripe.height), stripe.done);
    for (const Stripe &stripe : kStripes) {
        painter.fillRect(
            QRectF(length, rowBottom - stripe.offset - stripe.height, kIconSize - length, stripe.height),
            stripe.rest);
    }
    painter.restore();
}

void RQProgressIndicatorController::drawProgressIndicators()
{
    // This slot can also be called directly, in which case a pending redraw would only repeat the
    // work.
    m_redrawTimer.stop();
    bool animating = false;
    m_lastDrawnIcon = renderDockIcon(&animating);
    if (animating)
        scheduleRedraw();
    if (m_progressIndicators.isEmpty())
        QApplication::setWindowIcon(m_savedIcon);
    else
        QApplication::setWindowIcon(QIcon(m_lastDrawnIcon));
    sendLauncherProgress();
}

void RQProgressIndicatorController::restoreIcon()
{
    QApplication::setWindowIcon(m_savedIcon);
}

// With only indeterminate bars listed, the result is visible with progress 0.
RQProgressIndicatorController::LauncherProgress RQProgressIndicatorController::launcherProgress() const
{
    LauncherProgress result;
    result.visible = !m_progressIndicators.isEmpty();
    for (RQProgressIndicator *bar : m_progressIndicators) {
        if (!bar->isIndeterminate()) {
            result.progress = qBound(0.0, bar->fractionDone(), 1.0);
            break;
        }
    }
    return result;
}

void RQProgressIndicatorController::sendLauncherProgress()
{
    const LauncherProgress progress = launcherProgress();
    if (m_lastSent && *m_lastSent == progress)
        return;
    // Without a session bus there is no launcher to tell.
    if (!m_launcherConnection.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        launcherObjectPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // A QVariantMap travels over D-Bus as a{sv}, following the application URI in the signal.
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), progress.progress);
    properties.insert(QStringLiteral("progress-visible"), progress.visible);
    signal << launcherAppUri() << properties;
    // Values count as sent only if the send succeeded, so a failed one is tried again at the next
    // redraw.
    if (m_launcherConnection.send(signal))
        m_lastSent = progress;
}
