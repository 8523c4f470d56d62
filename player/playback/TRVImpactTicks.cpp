/*
 * Draws a see-through overlay on a slider, with impact ticks at top and bottom and full-height
 * clip marks. Both setters end in one update of visibility and stacking, and painting maps each
 * position through tickX. The event filter keeps the overlay as large as the slider, so both share
 * one coordinate system.
 */
#include "TRVImpactTicks.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

const QColor kTickColour(0xe0, 0x30, 0x30);
const QColor kClipMarkColour(0x30, 0x90, 0xe0);
constexpr int kTickWidth = 3;

} // namespace

TRVImpactTicks::TRVImpactTicks(QSlider *slider)
    : QWidget(slider)
    , m_slider(slider)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(slider->rect());
    slider->installEventFilter(this);
    hide();
}

void TRVImpactTicks::setPositions(const QVector<double> &positions)
{
    m_positions = positions;
    // A clip mark alone is enough to keep the overlay visible.
    setVisible(!m_positions.isEmpty() || m_clipStart >= 0.0 || m_clipEnd >= 0.0);
    raise();
    update();
}

void TRVImpactTicks::setClipMarks(double start, double end)
{
    m_clipStart = start;
    m_clipEnd = end;
    // Passes the positions through unchanged to refresh visibility and repaint.
    setPositions(m_positions);
}

int TRVImpactTicks::tickX(double position) const
{
    QStyleOptionSlider option;
    option.initFrom(m_slider);
    option.orientation = m_slider->orientation();
    option.minimum = m_slider->minimum();
    option.maximum = m_slider->maximum();
    const QRect groove
        = m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, m_slider);
    const QRect handle
        = m_slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
    // The handle's centre travels the groove less half a handle at each end.
    const int left = groove.left() + handle.width() / 2;
    const int span = std::max(1, groove.width() - handle.width());
    // Out of range positions are clamped. With a groove from 0, 200 wide, and a handle of 20, left
    // is 10 and span 180, so 0.5 lands on 100 and 1.0 on 190.
    return left + int(std::clamp(position, 0.0, 1.0) * span + 0.5);
}

bool TRVImpactTicks::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched, not consumed, so the slider still handles its own resize.
    if (watched == m_slider && event->type() == QEvent::Resize)
        setGeometry(m_slider->rect());
    return QWidget::eventFilter(watched, event);
}

void TRVImpactTicks::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int h = height();
    for (const double position : std::as_const(m_positions)) {
        const int x = tickX(position);
        // Half of 3 is 1 in integers, so the tick covers x - 1 to x + 1.
        painter.fillRect(QRect(x - kTickWidth / 2, 0, kTickWidth, h / 3), kTickColour);
        painter.fillRect(QRect(x - kTickWidth / 2, h - h / 3, kTickWidth, h / 3), kTickColour);
    }
    // The clip's marks run the slider's whole height, each with a foot pointing into the clip.
    for (const auto &[position, inward] : { std::pair { m_clipStart, 1 }, std::pair { m_clipEnd, -1 } }) {
        if (position < 0.0)
            continue;
        const int x = tickX(position);
        painter.fillRect(QRect(x - kTickWidth / 2, 0, kTickWidth, h), kClipMarkColour);
        // The start mark's foot runs right from x, the end mark's ends just left of x.
        painter.fillRect(
            QRect(inward > 0 ? x : x - 2 * kTickWidth, h - kTickWidth, 2 * kTickWidth, kTickWidth),
            kClipMarkColour);
    }
}
