/*
 * Paints the curves, scale and impact marks into a cached pixmap and lays the moving time bar over
 * it on each paint. Setters that change the pixmap's content clear m_layerValid, and drawRect
 * rebuilds it when next painted. The area functions compute with y upwards from the lower left;
 * toWidget and toWidgetY flip the result for Qt. A left press is turned back into a fraction of
 * the same area and only emitted: the bar moves when updateTimePosition is called.
 */
#include "GraphView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The margins are repeated as totals in graphAreaSize: 40 is twice this one and 16 twice the
// bottom one, so they have to change together.
constexpr qreal kAreaLeft = 20.0;
constexpr qreal kAreaBottom = 8.0;

const QColor kBackground = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
// Darker than the background so that the scale lines show.
const QColor kScaleLine = QColor::fromRgbF(0.55f, 0.55f, 0.55f, 1.0f);
const QColor kLabelRim = QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f);

QFont labelFont()
{
    QFont font(QStringLiteral("helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

} // namespace

GraphView::GraphView(QWidget *parent)
    : QWidget(parent)
{
    // Qt then skips erasing the widget before a paint, which requires the layer to cover all of
    // it; drawBackgroundRect fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphView::setGraphData(Values values)
{
    // Null or empty data is fine: background and impact marks are still drawn, curves and time bar
    // are not.
    m_values = std::move(values);
    m_layerValid = false;
    update();
}

void GraphView::setImpactMarks(const QVector<double> &positions)
{
    m_impactMarks = positions;
    m_layerValid = false;
    update();
}

void GraphView::updateTimePosition(double position)
{
    // The bar is not part of the layer, so a new position needs a repaint but no rebuild.
    if (position == m_timePosition)
        return;
    m_timePosition = position;
    update();
}

void GraphView::setTimeSpan(qreal left, qreal right)
{
    // All empty spans become 0/0, so they compare equal below and the left < right tests elsewhere
    // choose the standard area.
    if (left >= right)
        left = right = 0.0;
    if (left == m_spanLeft && right == m_spanRight)
        return;
    m_spanLeft = left;
    m_spanRight = right;
    m_layerValid = false;
    update();
}

qreal GraphView::positionX(double position) const
{
    // In a view 340 wide with no span set, the area starts at 20 and is 300 wide, so position 0.5
    // lies at x = 170. Positions outside 0 to 1 land on the edges.
    return graphAreaLeftBottom().x() + graphAreaSize().width() * std::clamp(position, 0.0, 1.0);
}

QPointF GraphView::graphAreaLeftBottom() const
{
    return QPointF(m_spanLeft < m_spanRight ? m_spanLeft : kAreaLeft, kAreaBottom);
}

QSizeF GraphView::graphAreaSize() const
{
    const qreal areaWidth = m_spanLeft < m_spanRight ? m_spanRight - m_spanLeft : width() - 40.0;
    return QSizeF(areaWidth, height() - 16.0);
}

QPointF GraphView::graphAreaZeroValuePoint() const
{
    // Zero is at half height because the scale is symmetric: in a view 130 high the area is 114
    // high and zero lies at 8 + 57 = 65.
    return QPointF(graphAreaLeftBottom().x(), kAreaBottom + graphAreaSize().height() * 0.5);
}

qreal GraphView::toWidgetY(qreal y) const
{
    return height() - y;
}

QRectF GraphView::toWidget(const QRectF &rect) const
{
    // A rectangle's y is its lower edge before the flip and its upper edge after it, hence the
    // height is subtracted too.
    return QRectF(rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height());
}

QRectF GraphView::graphAreaInWidget() const
{
    return toWidget(QRectF(graphAreaLeftBottom(), graphAreaSize()));
}

void GraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(painter);
}

void GraphView::resizeEvent(QResizeEvent *event)
{
    m_layerValid = false;
    QWidget::resizeEvent(event);
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    const QRectF area = graphAreaInWidget();
    const QPointF at = event->position();
    // The width test also protects the division below. Presses outside the area go to the base
    // class, which leaves them to the parent widget.
    if (event->button() != Qt::LeftButton || area.width() <= 0 || at.x() < area.left()
        || at.x() > area.right() || at.y() < area.top() || at.y() > area.bottom()) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit seekRequested(std::clamp((at.x() - area.left()) / area.width(), 0.0, 1.0));
}

void GraphView::drawRect(QPainter &painter)
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels, so moving to a screen with another ratio also
    // rebuilds it. Setting the ratio on it lets the drawing code keep to logical coordinates.
    if (!m_layerValid || m_layer.size() != size() * ratio) {
        m_layer = QPixmap(size() * ratio);
        m_layer.setDevicePixelRatio(ratio);
        QPainter layer(&m_layer);
        drawBackgroundRect(layer);
        if (m_values && !m_values->empty())
            drawGraphDataWithContext(layer);
        drawImpactMarks(layer);
        m_layerValid = true;
    }
    painter.drawPixmap(0, 0, m_layer);
    if (m_values && !m_values->empty())
        drawTimePositionVerticalBarWithContext(painter);
}

void GraphView::drawBackgroundRect(QPainter &painter)
{
    painter.fillRect(QRectF(rect()), kBackground);
    const QSizeF area = graphAreaSize();
    const qreal left = graphAreaLeftBottom().x();
    static const char *const labels[] = { "-2", "-1", "0", "+1", "+2" };
    // Five lines a quarter of the height apart, from -2 at k = 0 to +2 at k = 4.
    for (int k = 0; k <= 4; ++k) {
        const qreal y = kAreaBottom + k * (area.height() / 4.0);
        painter.fillRect(toWidget(QRectF(left, y, area.width(), 1.0)), kScaleLine);
    }
    painter.fillRect(toWidget(QRectF(left, kAreaBottom, 1.0, area.height())), kScaleLine);
    painter.setFont(labelFont());
    for (int k = 0; k <= 4; ++k) {
        const qreal y = kAreaBottom + k * (area.height() / 4.0);
        drawString(painter, QLatin1String(labels[k]), QPointF(left, y));
    }
}

void GraphView::drawGraphDataWithContext(QPainter &painter)
{
    const std::vector<TRVGSensor> &values = *m_values;
    const QSizeF area = graphAreaSize();
    // A view narrower than its margins would give zero or negative steps below.
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const std::size_t n = values.size();
    // Ten steps per unit of width, however many samples there are: 300 wide gives 3001 steps. With
    // 6000 samples the stride is just under 2, so about every second one is drawn; with fewer
    // samples than steps, samples repeat.
    const long steps = long(area.width() * 10.0) + 1;
    const double stride = double(n) / double(steps);
    // The height of 1 g, as the area spans 4 g. Values beyond 2 g are not clamped and run past the
    // area.
    const qreal u = area.height() * 0.25;
    const qreal zeroY = graphAreaZeroValuePoint().y();
    const qreal x0 = graphAreaZeroValuePoint().x() + 1.0;

    using Axis = float (TRVGSensor::*)() const;
    // Member function pointers let one loop draw the three axes; z comes last and lies on top.
    const Axis axes[] = { &TRVGSensor::x, &TRVGSensor::y, &TRVGSensor::z };
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };

    painter.setRenderHint(QPainter::Antialiasing);
    for (int a = 0; a < 3; ++a) {
        const Axis axis = axes[a];
        QPainterPath path;
        path.moveTo(x0, toWidgetY((values[0].*axis)() * u + zeroY));
        for (long j = 1; j < steps; ++j) {
            // j stays below steps, so k stays below n except for rounding, which the test catches.
            const std::size_t k = std::size_t(stride * double(j));
            if (k >= n)
                break;
            path.lineTo(x0 + j * 0.1, toWidgetY((values[k].*axis)() * u + zeroY));
        }
        QPen pen(colours[a], 1.0);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(path, pen);
    }
}

void GraphView::drawTimePositionVerticalBarWithContext(QPainter &painter)
{
    const QSizeF area = graphAreaSize();
    const qreal x = graphAreaLeftBottom().x() + area.width() * m_timePosition;
    painter.fillRect(toWidget(QRectF(x, kAreaBottom, 2.0, area.height())), Qt::white);
}

void GraphView::drawString(QPainter &painter, const QString &text, QPointF point)
{
    const QFontMetricsF metrics(painter.font());
    const qreal w = metrics.horizontalAdvance(text);
    const qreal h = metrics.height();
    // Right-aligned 2 points left of the point, about centred on it.
    QRectF box(point.x() - (w + 2.0), point.y() - (h * 0.5 - 2.0), w, h);
    // The top and bottom labels stay whole inside the view (their rim included) rather than
    // being cut at its edge.
    box.moveTop(std::clamp(box.top(), 1.0, std::max(1.0, height() - 1.0 - h)));
    // Until here box has y upwards, so its top() was the lower edge. The inner max keeps the
    // clamp's bounds in order when the view is lower than a label.
    const QRectF target = toWidget(box);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip;
    // White alone hardly shows on the light grey: a dark rim around the letters keeps them readable.
    painter.setPen(kLabelRim);
    // Four dark copies, each shifted by one unit, form the rim; the white text has to come after
    // them.
    for (const QPointF offset : { QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1) })
        painter.drawText(target.translated(offset), flags, text);
    painter.setPen(Qt::white);
    painter.drawText(target, flags, text);
}

// A red line through the graph and a triangle above it at each impact.
void GraphView::drawImpactMarks(QPainter &painter)
{
    if (m_impactMarks.isEmpty())
        return;
    // Works in widget coordinates already, unlike the scale and the curves, so nothing here is
    // flipped.
    const QRectF area = graphAreaInWidget();
    const QColor red(0xe0, 0x30, 0x30);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const double position : std::as_const(m_impactMarks)) {
        const qreal x = positionX(position);
        painter.fillRect(QRectF(x - 0.5, area.top(), 1.0, area.height()), red);
        QPolygonF triangle;
        // The triangle is 6 high with its tip on the area's top edge, so it fits into the margin
        // of 8 above.
        triangle << QPointF(x - 4, area.top() - 6) << QPointF(x + 4, area.top() - 6)
                 << QPointF(x, area.top());
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawPolygon(triangle);
    }
    painter.restore();
}
