/*
 * Turns a stream of progress values into a bar position, an optional label text and an entry in
 * the shared icon controller. A new value is rounded and dropped if the step is unchanged;
 * otherwise it moves the bar, adds or removes it at the controller and refreshes the label. The
 * time estimate comes from the speed since a start point that moves forward as work goes on. While
 * the bar is indeterminate, Qt's own range is 0 to 0, so fractions are worked out from the saved
 * range.
 */
#include "RQProgressIndicator.h"

#include "RQProgressIndicatorController.h"

#include <QLabel>

#include <chrono>
#include <cmath>

namespace {

constexpr double kEndTolerance = 1e-5;
constexpr qint64 kMeasuringWindowMs = 3500;
constexpr qint64 kFirstEstimateMs = 500;

// Rows must run from the largest bound down, because estimateText stops at the first match.
struct EstimateRow
{
    double above;
    const char *text;
};

// First row whose lower bound the remaining time exceeds; above 615 s the minutes are counted.
constexpr EstimateRow kEstimates[] = {
    { 555, "About ten minutes remaining" },
    { 495, "About nine minutes remaining" },
    { 435, "About eight minutes remaining" },
    { 375, "About seven minutes remaining" },
    { 315, "About six minutes remaining" },
    { 255, "About five minutes remaining" },
    { 195, "About four minutes remaining" },
    { 135, "About three minutes remaining" },
    { 75, "About two minutes remaining" },
    { 50, "About one minute remaining" },
    { 10, "Less than a minute remaining" },
    { 5, "About ten seconds remaining" },
};

} // namespace

// The clock's epoch is arbitrary, so only differences between two readings mean anything.
qint64 RQProgressIndicator::steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

RQProgressIndicator::RQProgressIndicator(QWidget *parent)
    : QProgressBar(parent)
    , m_clock(&RQProgressIndicator::steadyNowMs)
{
    setTextVisible(false);
    QProgressBar::setValue(0);
}

RQProgressIndicator::~RQProgressIndicator()
{
    // The controller lists bars by raw pointer, so this one must be taken off before it dies.
    setDrawDockProgress(false);
}

double RQProgressIndicator::nominalMinimum() const
{
    return m_indeterminate ? m_savedMinimum : minimum();
}

double RQProgressIndicator::nominalMaximum() const
{
    return m_indeterminate ? m_savedMaximum : maximum();
}

// The result isn't clamped: 120 in a range of 0 to 100 gives 1.2.
double RQProgressIndicator::fractionDone() const
{
    const double span = nominalMaximum() - nominalMinimum();
    if (span <= 0.0)
        return 0.0;
    return (m_doubleValue - nominalMinimum()) / span;
}

void RQProgressIndicator::setIndeterminate(bool indeterminate)
{
    if (indeterminate == m_indeterminate)
        return;
    if (indeterminate) {
        // The range has to be saved before setRange(0, 0) overwrites it.
        m_savedMinimum = minimum();
        m_savedMaximum = maximum();
        m_indeterminate = true;
        setRange(0, 0); // Qt's busy look
    } else {
        m_indeterminate = false;
        // The range comes back before the value, since QProgressBar ignores a value outside its
        // range. m_lastValue also holds steps that arrived while the bar was busy.
        setRange(m_savedMinimum, m_savedMaximum);
        QProgressBar::setValue(m_lastValue);
    }
    if (m_drawDockProgress)
        RQProgressIndicatorController::sharedInstance()->scheduleRedraw();
}

void RQProgressIndicator::setDoubleValue(double value)
{
    const int n = int(std::lround(value));
    // Whole steps only; the Qt bar is compared too because it starts out empty.
    if (n == m_lastValue && (m_indeterminate || this->value() == n))
        return;
    // The unrounded value is kept for the fraction: 40.4 shows as step 40 but counts as 40.4.
    m_doubleValue = value;
    if (!m_indeterminate)
        QProgressBar::setValue(n);
    m_lastValue = n;

    if (m_drawDockProgress) {
        RQProgressIndicatorController *controller = RQProgressIndicatorController::sharedInstance();
        // Adding does nothing for a bar already listed. A bar at either end is then taken off, so
        // with a range of 0 to 100 only the steps 1 to 99 keep it in the icon.
        controller->addProgressIndicator(this);
        const double f = fractionDone();
        if (f > 1.0 - kEndTolerance || f < kEndTolerance)
            controller->removeProgressIndicator(this);
    }
    if (m_progressText)
        updateProgressText();
}

void RQProgressIndicator::setDrawDockProgress(bool draw)
{
    m_drawDockProgress = draw;
    // Switching off must not create a controller just to remove a bar from it.
    if (!RQProgressIndicatorController::hasSharedInstance() && !draw)
        return;
    RQProgressIndicatorController *controller = RQProgressIndicatorController::sharedInstance();
    if (draw)
        controller->addProgressIndicator(this);
    else
        controller->removeProgressIndicator(this);
}

void RQProgressIndicator::setDisplayPercentage(bool display)
{
    m_displayPercentage = display;
}

void RQProgressIndicator::setDisplayTimeRemaining(bool display)
{
    m_displayTimeRemaining = display;
}

void RQProgressIndicator::setProgressText(QLabel *label)
{
    // The label is held by a QPointer, so once it is deleted it reads as null and
    // updateProgressText returns early.
    m_progressText = label;
}

void RQProgressIndicator::setClock(Clock clock)
{
    // An empty function would throw when called, so it selects the steady clock instead.
    m_clock = clock ? std::move(clock) : Clock(&RQProgressIndicator::steadyNowMs);
}

QString RQProgressIndicator::estimateText(double r)
{
    // Adding 0.75 before truncating continues the table: 616 s gives 11.02, so 11 minutes follow
    // the table's ten.
    if (r > 615.0)
        return QString::asprintf("About %d minutes remaining", int(std::trunc(r / 60.0 + 0.75)));
    for (const EstimateRow &row : kEstimates) {
        if (r > row.above)
            return QString::fromLatin1(row.text);
    }
    return QStringLiteral("About five seconds remaining");
}

void RQProgressIndicator::restartMeasuring(qint64 now, double fraction)
{
    m_startTime = now;
    m_startFraction = fraction;
    m_startTime2.reset();
    // An update with neither estimate nor percentage leaves the label alone, so an outdated
    // estimate has to be cleared here.
    if (m_progressText)
        m_progressText->setText(QString());
}

void RQProgressIndicator::updateProgressText()
{
    if (!m_progressText)
        return;
    if (m_indeterminate) {
        m_progressText->setText(QString());
        return;
    }
    const qint64 now = m_clock();
    const double f = fractionDone();
    // At the minimum each update moves the start to now, so time spent waiting there doesn't lower
    // the measured speed.
    if (m_doubleValue < nominalMinimum() + kEndTolerance) {
        m_startTime.reset();
        m_startTime2.reset();
    }
    if (!m_startTime)
        restartMeasuring(now, f);
    // A second start point is taken once the first is over 3.5 s old, and replaces it after
    // another 3.5 s. With updates at 0, 3501 and 7002 ms, the last one measures from 3501, so the
    // estimate follows recent speed.
    if (now - *m_startTime > kMeasuringWindowMs && !m_startTime2) {
        m_startTime2 = now;
        m_startFraction2 = f;
    }
    if (m_startTime2 && now - *m_startTime2 > kMeasuringWindowMs) {
        m_startTime = m_startTime2;
        m_startFraction = m_startFraction2;
        m_startTime2.reset();
    }
    // A bar that went back has no speed to measure yet: measure afresh from here.
    if (f < m_startFraction)
        restartMeasuring(now, f);
    else if (m_startTime2 && f < m_startFraction2)
        m_startTime2.reset();

    QString estimate;
    const double t = double(now - *m_startTime) / 1000.0;
    const double done = f - m_startFraction;
    // Waits for half a second and some progress, which also avoids dividing by zero. Going from
    // 0.2 to 0.4 in 10 s is 0.02 per second, so the other 0.6 needs 30 s: "Less than a minute
    // remaining".
    if (t > kFirstEstimateMs / 1000.0 && m_displayTimeRemaining && done > 0.0) {
        const double remaining = (1.0 - f) / (done / t);
        estimate = estimateText(remaining);
    }

    if (m_displayPercentage && !estimate.isEmpty())
        m_progressText->setText(QString::asprintf("%.0f %% completed - ", f * 100.0) + estimate);
    else if (m_displayPercentage)
        m_progressText->setText(QString::asprintf("%.0f %% completed", f * 100.0));
    else if (!estimate.isEmpty())
        m_progressText->setText(estimate);
}

void RQProgressIndicator::paintEvent(QPaintEvent *event)
{
    if (m_drawDockProgress && RQProgressIndicatorController::hasSharedInstance()) {
        RQProgressIndicatorController *controller = RQProgressIndicatorController::sharedInstance();
        // Only a timer is started here, so the icon is drawn from the event loop and not inside
        // this paint event.
        if (controller->progressIndicators().contains(this))
            controller->scheduleRedraw(0);
    }
    QProgressBar::paintEvent(event);
}
