/*
 * Draws an analogue clock and lets the user set its time by dragging a hand, pressing the AM/PM
 * box or using the keys. Mouse positions become angles in degrees clockwise from twelve, which
 * turnHand converts to a time of day. Pointer and key changes both end in setTime, which stores
 * the time, repaints and emits the signal. Painting and hit testing share the same geometry
 * helpers, so a hand is grabbed where it is drawn.
 */
#include "TRVClockFacePicker.h"

#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace {

constexpr qreal kMargin = 4.0;
constexpr int kSecondsPerDay = 24 * 60 * 60;

// Distance from p to the segment a-b.
qreal distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const qreal lengthSquared = QPointF::dotProduct(ab, ab);
    // Clamped to 0..1 so that a point beyond either end is measured to that end; a segment of no
    // length counts as the point a.
    const qreal t
        = lengthSquared > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / lengthSquared, 1.0) : 0.0;
    return QLineF(p, a + ab * t).length();
}

// Moving a dial from `before` to `after` (both 0..steps-1): +1 when it passed the top clockwise, -1
// when it passed it backwards, 0 otherwise.
int carryPastTop(int before, int after, int steps)
{
    // Only a move between the last and the first quarter counts as passing the top. With 60 steps
    // the quarter is 15: 58 to 2 gives +1, 2 to 58 gives -1, and 40 to 2 gives 0.
    const int quarter = steps / 4;
    if (before >= steps - quarter && after < quarter)
        return 1;
    if (before < quarter && after >= steps - quarter)
        return -1;
    return 0;
}

} // namespace

TRVClockFacePicker::TRVClockFacePicker(QWidget *parent)
    : QWidget(parent)
{
    // Strong focus lets both Tab and a click focus the widget, which the key handling needs.
    setFocusPolicy(Qt::StrongFocus);
}

QSize TRVClockFacePicker::sizeHint() const
{
    return { 160, 160 };
}

QSize TRVClockFacePicker::minimumSizeHint() const
{
    return { 100, 100 };
}

// Drops milliseconds before comparing, and ignores invalid or unchanged times, so a drag within
// one step neither repaints nor emits the signal again.
void TRVClockFacePicker::setTime(const QTime &time)
{
    if (!time.isValid())
        return;
    const QTime whole(time.hour(), time.minute(), time.second());
    if (whole == m_time)
        return;
    m_time = whole;
    update();
    emit timeChanged(m_time);
}

QPointF TRVClockFacePicker::center() const
{
    return QRectF(rect()).center();
}

qreal TRVClockFacePicker::radius() const
{
    // At least 1, so a tiny widget never yields a zero or negative radius.
    return qMax(1.0, qMin(width(), height()) / 2.0 - kMargin);
}

qreal TRVClockFacePicker::handAngle(Hand hand) const
{
    // The smaller units move the larger hands on smoothly: at 3:30:00 the hour hand stands at 3 *
    // 30 + 30 * 0.5 = 105 degrees.
    const int h = m_time.hour() % 12, m = m_time.minute(), s = m_time.second();
    switch (hand) {
    case HourHand:
        return h * 30.0 + m * 0.5 + s / 120.0;
    case MinuteHand:
        return m * 6.0 + s * 0.1;
    case SecondHand:
        return s * 6.0;
    case NoHand:
        break;
    }
    return 0;
}

qreal TRVClockFacePicker::handLength(Hand hand) const
{
    switch (hand) {
    case HourHand:
        return 0.5;
    case MinuteHand:
        return 0.72;
    case SecondHand:
        return 0.86;
    case NoHand:
        break;
    }
    return 0;
}

QPointF TRVClockFacePicker::pointOnFace(qreal degreesFromTwelve, qreal radiusFraction) const
{
    const qreal radians = qDegreesToRadians(degreesFromTwelve);
    const qreal r = radius() * radiusFraction;
    // Clockwise from 12 with y growing downwards.
    return center() + QPointF(r * qSin(radians), -r * qCos(radians));
}

QPointF TRVClockFacePicker::handTip(Hand hand) const
{
    return pointOnFace(handAngle(hand), handLength(hand));
}

QRectF TRVClockFacePicker::meridiemRect() const
{
    const qreal r = radius();
    const QPointF c = center();
    return { c.x() - r * 0.22, c.y() + r * 0.22, r * 0.44, r * 0.22 };
}

qreal TRVClockFacePicker::angleAt(const QPointF &point) const
{
    const QPointF d = point - center();
    // Passing x first and the negated y second puts zero at twelve and turns clockwise. A point at
    // nine o'clock gives -90, returned as 270.
    const qreal degrees = qRadiansToDegrees(qAtan2(d.x(), -d.y()));
    return degrees < 0 ? degrees + 360.0 : degrees;
}

TRVClockFacePicker::Hand TRVClockFacePicker::handNear(const QPointF &point) const
{
    // The hand drawn closest to the press, if it is within reach of the pointer.
    const qreal reach = qMax(6.0, radius() * 0.12);
    Hand nearest = NoHand;
    qreal best = reach;
    for (Hand hand : { SecondHand, MinuteHand, HourHand }) {
        const qreal distance = distanceToSegment(point, center(), handTip(hand));
        // With <= the later hand wins a tie, so where hands overlap the hour hand is taken before
        // the minute hand, and that before the second hand. Further out, beyond a short hand's
        // tip, the longer one is closer.
        if (distance <= best) {
            best = distance;
            nearest = hand;
        }
    }
    return nearest;
}

void TRVClockFacePicker::turnHand(Hand hand, qreal degreesFromTwelve)
{
    const int h = m_time.hour(), m = m_time.minute(), s = m_time.second();
    int seconds = h * 3600 + m * 60 + s;
    switch (hand) {
    case HourHand: {
        // Cut, not rounded, because the hour hand stands between two numbers: 105 degrees at 3:30
        // must stay 3, where rounding could give 4.
        const int after = int(degreesFromTwelve / 30.0) % 12;
        const int flips = carryPastTop(h % 12, after, 12);
        // Keeps the half of the day unless the hand passes the top: from 23 to the top is 12 + 0 +
        // 12 + 24 = 48, so 0; from 0 back to 11 is 0 + 11 - 12 + 24 = 23. The added 24 keeps the
        // sum from going negative.
        const int hour = (h - h % 12 + after + flips * 12 + 24) % 24;
        seconds = hour * 3600 + m * 60 + s;
        break;
    }
    case MinuteHand: {
        // Rounds to the nearest mark; 359 degrees rounds to 60, which the remainder turns into 0.
        const int after = qRound(degreesFromTwelve / 6.0) % 60;
        // Passing the top carries into the hour: 10:58 dragged to 2 becomes 10 h plus 62 minutes,
        // 11:02.
        seconds = h * 3600 + (carryPastTop(m, after, 60) * 60 + after) * 60 + s;
        break;
    }
    case SecondHand:
        // Unlike the minute hand, this one carries nothing: passing the top leaves the minute as
        // it is.
        seconds = h * 3600 + m * 60 + qRound(degreesFromTwelve / 6.0) % 60;
        break;
    case NoHand:
        return;
    }
    // The second remainder handles negative values, since % keeps the sign: 00:02 turned back to
    // minute 58 gives -120 s, which becomes 86280, or 23:58.
    seconds = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    setTime(QTime(0, 0).addSecs(seconds));
}

void TRVClockFacePicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF point = event->position();
    // Tested before the hands, which can lie across this box. addSecs wraps at midnight, so 15:00
    // becomes 03:00.
    if (meridiemRect().contains(point)) {
        setTime(m_time.addSecs(12 * 3600));
        return;
    }
    if (QLineF(point, center()).length() > radius())
        return;
    // Grabbing a hand leaves the time alone until the pointer moves or is released. A press
    // elsewhere on the face moves the minute hand there at once and goes on as a drag of it.
    m_dragged = handNear(point);
    if (m_dragged == NoHand) {
        m_dragged = MinuteHand;
        turnHand(MinuteHand, angleAt(point));
    }
}

void TRVClockFacePicker::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged == NoHand || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    if (QLineF(event->position(), center()).length() < 2.0)
        return; // no direction at the very centre
    turnHand(m_dragged, angleAt(event->position()));
}

void TRVClockFacePicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragged != NoHand && event->button() == Qt::LeftButton) {
        // Applies the final position too, unless it is too close to the centre to give a
        // direction; then the last time set by the drag stays.
        if (QLineF(event->position(), center()).length() >= 2.0)
            turnHand(m_dragged, angleAt(event->position()));
        m_dragged = NoHand;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TRVClockFacePicker::keyPressEvent(QKeyEvent *event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        step = 60;
        break;
    case Qt::Key_Down:
        step = -60;
        break;
    case Qt::Key_PageUp:
        step = 3600;
        break;
    case Qt::Key_PageDown:
        step = -3600;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Left:
        step = -1;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    // Steps are in seconds and carry through all units, wrapping at midnight: Right at 10:59:59
    // gives 11:00:00.
    setTime(m_time.addSecs(step));
}

void TRVClockFacePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter);
    paintHands(painter);
}

void TRVClockFacePicker::paintFace(QPainter &painter) const
{
    const QPalette &pal = palette();
    const qreal r = radius();
    painter.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), 1.5));
    painter.setBrush(pal.color(QPalette::Base));
    painter.drawEllipse(center(), r, r);

    painter.setPen(QPen(pal.color(QPalette::Text), 1.0));
    for (int tick = 0; tick < 60; ++tick) {
        const qreal inner = tick % 5 == 0 ? 0.9 : 0.95;
        painter.drawLine(pointOnFace(tick * 6.0, inner), pointOnFace(tick * 6.0, 0.99));
    }
    QFont font = painter.font();
    font.setPixelSize(qMax(8, int(r * 0.16)));
    painter.setFont(font);
    // Each number is centred in a square around its point, so one and two digits sit evenly on the
    // ring.
    const qreal box = r * 0.3;
    for (int hour = 1; hour <= 12; ++hour) {
        const QPointF at = pointOnFace(hour * 30.0, 0.76);
        painter.drawText(
            QRectF(at.x() - box / 2, at.y() - box / 2, box, box), Qt::AlignCenter, QString::number(hour));
    }
    painter.setPen(pal.color(QPalette::PlaceholderText));
    painter.drawText(
        meridiemRect(), Qt::AlignCenter, m_time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void TRVClockFacePicker::paintHands(QPainter &painter) const
{
    const QPalette &pal = palette();
    const qreal r = radius();
    // Widths follow the radius but have a lower limit, so the hands stay visible on a small face.
    painter.setPen(QPen(pal.color(QPalette::Text), qMax(2.0, r * 0.05), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(center(), handTip(HourHand));
    painter.setPen(QPen(pal.color(QPalette::Text), qMax(1.5, r * 0.03), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(center(), handTip(MinuteHand));
    painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 1.0));
    painter.drawLine(center(), handTip(SecondHand));
    // Drawn last to cover the point where the hands meet; the outline still uses the second hand's
    // red pen.
    painter.setBrush(pal.color(QPalette::Text));
    painter.drawEllipse(center(), r * 0.04, r * 0.04);
}
