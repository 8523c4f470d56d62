/*
 * Lays out handles on a horizontal bar and lets the user drag them. Each handle's ratio is the
 * lasting position; its pixel frame is derived from it by placeHandle(), and m_values mirrors the
 * converted values for the owner. A press picks the handle and fixes its limits, moves update
 * ratio, frame and map and then notify, and a release ends the drag. setValue() takes the same
 * route from a value, and a resize places the handles again from their ratios.
 */
#include "XHMultiHandleSlider.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cfloat>
#include <cmath>

namespace {

constexpr float kEpsilon = FLT_EPSILON;
constexpr char kTagProperty[] = "tag";

QPixmap sliderBarImage(int width)
{
    // A slider no wider than a handle would ask for an empty pixmap, so at least one pixel is
    // kept.
    QPixmap bar(qMax(1, width), 4);
    bar.fill(Qt::black);
    return bar;
}

} // namespace

XHMultiHandleSlider::XHMultiHandleSlider(QWidget *parent)
    : QWidget(parent)
    , m_barView(new QLabel(this))
{
    m_barView->setProperty(kTagProperty, kBarTag);
    // The labels only show pictures; presses have to reach the slider, which does its own hit
    // test.
    m_barView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateSliderBar();
}

XHMultiHandleSlider::~XHMultiHandleSlider() = default;

QSize XHMultiHandleSlider::sizeHint() const
{
    return QSize(200, 21);
}

float XHMultiHandleSlider::trackLength() const
{
    // The range of a handle's left edge, not of its centre: at width 213 the track is 200, and
    // ratio 1 puts the handle's right edge at the slider's end.
    return float(width() - kHandleWidth);
}

void XHMultiHandleSlider::addHandle(const QString &name, const QPixmap &image, float initialRatio,
    XHSliderHandle::Conversion valueForRatio, XHSliderHandle::Conversion ratioForValue)
{
    // Names should be unique: handle() returns the first match and m_values holds one entry per
    // name.
    auto owned = std::make_unique<XHSliderHandle>(
        name, image, initialRatio, std::move(valueForRatio), std::move(ratioForValue));
    // The raw pointer stays valid when the vector grows, because the handle itself lives on the
    // heap.
    XHSliderHandle *handle = owned.get();
    m_handles.push_back(std::move(owned));
    m_values.insert(name, handle->curValue());

    auto *view = new QLabel(this);
    view->setProperty(kTagProperty, kHandleTag);
    view->setPixmap(image);
    view->setScaledContents(true);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->show();
    handle->handleView = view;
    placeHandle(handle, handle->curRatio * trackLength());
    update();
}

void XHMultiHandleSlider::setValueChangedCallback(ValueChangedCallback callback)
{
    m_valueChanged = std::move(callback);
}

XHSliderHandle *XHMultiHandleSlider::handle(const QString &name) const
{
    for (const auto &handle : m_handles) {
        if (handle->name == name)
            return handle.get();
    }
    return nullptr;
}

QStringList XHMultiHandleSlider::handleNames() const
{
    QStringList names;
    for (const auto &handle : m_handles)
        names.append(handle->name);
    return names;
}

XHSliderHandle *XHMultiHandleSlider::handleForView(const QWidget *view) const
{
    for (const auto &handle : m_handles) {
        if (handle->handleView == view)
            return handle.get();
    }
    return nullptr;
}

void XHMultiHandleSlider::placeHandle(XHSliderHandle *handle, float left)
{
    // Vertically centred whatever the slider's height.
    const float top = float(height()) / 2.0f - float(kHandleHeight) / 2.0f;
    // The fractional frame is kept for hit tests and limits; only the label is rounded to whole
    // pixels.
    handle->handleFrame = QRectF(left, top, kHandleWidth, kHandleHeight);
    if (handle->handleView)
        handle->handleView->setGeometry(handle->handleFrame.toRect());
}

// With width 213 and handles at 0, 100 and 150, the middle one gets the limits 13 and 150. A
// handle that overlaps this one sets no limit, and an unknown view gets the full width.
QPair<float, float> XHMultiHandleSlider::boundaryForView(const QWidget *view) const
{
    const XHSliderHandle *self = handleForView(view);
    float leftLimit = 0.0f;
    float rightLimit = float(width());
    if (!self)
        return { leftLimit, rightLimit };
    const QRectF frame = self->handleFrame;
    for (const auto &other : m_handles) {
        if (other.get() == self)
            continue;
        const QRectF otherFrame = other->handleFrame;
        if (otherFrame.right() <= frame.left())
            leftLimit = qMax(leftLimit, float(otherFrame.right()));
        else if (otherFrame.left() >= frame.right())
            rightLimit = qMin(rightLimit, float(otherFrame.left()));
    }
    return { leftLimit, rightLimit };
}

void XHMultiHandleSlider::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    for (const auto &handle : m_handles) {
        if (handle->handleFrame.contains(point)) {
            m_activeHandle = handle.get();
            m_activeHandleView = handle->handleView;
            // Worked out once per press and used for the whole drag.
            m_activeBoundary = boundaryForView(handle->handleView);
            // Despite its name this holds a ratio, the one last reported during the drag.
            m_lastValue = handle->curRatio;
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void XHMultiHandleSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_activeHandle) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    float x = float(event->position().x());
    const float half = float(m_activeHandle->handleFrame.width()) / 2.0f;
    // The handle's centre follows the pointer, so these limits apply to its edges: between 13 and
    // 150 the centre stays within 19.5 and 143.5.
    if (x - half < m_activeBoundary.first)
        x = m_activeBoundary.first + half;
    if (x + half > m_activeBoundary.second)
        x = m_activeBoundary.second - half;

    placeHandle(m_activeHandle, x - half);
    const float track = trackLength();
    // A slider without room for a track would otherwise divide by zero.
    m_activeHandle->curRatio = track > 0.0f ? (x - half) / track : 0.0f;

    if (m_valueChanged && std::fabs(m_activeHandle->curRatio - m_lastValue) > kEpsilon) {
        m_lastValue = m_activeHandle->curRatio;
        for (const auto &handle : m_handles) {
            const float value = handle->curValue();
            if (std::fabs(value - m_values.value(handle->name)) > kEpsilon)
                m_values.insert(handle->name, value);
        }
        notifyValues();
    }
    event->accept();
}

void XHMultiHandleSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_activeHandle) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_activeHandle = nullptr;
    m_activeHandleView = nullptr;
    m_activeBoundary = { 0.0f, 0.0f };
    event->accept();
}

void XHMultiHandleSlider::setValue(const QString &name, float value)
{
    XHSliderHandle *target = handle(name);
    // An unknown name or a NaN leaves the handle and the map as they are.
    if (!target || std::isnan(value))
        return;
    const float track = trackLength();
    float ratio = target->ratioForValue(value);
    if (track > 0.0f) {
        // Kept by its left edge between the neighbours, as adding and dragging place it.
        const QPair<float, float> limits = boundaryForView(target->handleView);
        // For limits 13 and 150 on a track of 200 the ratio is held between 0.065 and 0.685.
        const float minRatio = limits.first / track;
        const float maxRatio = (limits.second - float(kHandleWidth)) / track;
        ratio = qMax(minRatio, qMin(ratio, maxRatio));
    }
    if (std::fabs(ratio - target->curRatio) > kEpsilon) {
        target->curRatio = ratio;
        placeHandle(target, ratio * track);
        m_values.insert(name, target->curValue());
        // The callback runs for these moves too, so one that calls setValue() re-enters here; the
        // calls end once the ratio no longer changes.
        if (m_valueChanged)
            notifyValues();
        return;
    }
    // The map always tells where the handle really is.
    m_values.insert(name, target->curValue());
}

void XHMultiHandleSlider::notifyValues()
{
    // The callback may call setValue(), which would change m_values while it is still reading the
    // map.
    const ValueMap copy = m_values;
    // Callers check that a callback is set; calling an empty std::function throws.
    m_valueChanged(copy);
}

void XHMultiHandleSlider::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateSliderBar();
    const float track = trackLength();
    // Ratios stay while handle widths do not scale, so shrinking can make neighbours overlap:
    // ratios 0.5 and 0.6 are 20 pixels apart on a track of 200 but 10 on one of 100.
    for (const auto &handle : m_handles)
        placeHandle(handle.get(), handle->curRatio * track);
}

void XHMultiHandleSlider::updateSliderBar()
{
    // One handle width shorter than the slider and centred, so the bar runs roughly between the
    // outermost handle centres.
    const QPixmap bar = sliderBarImage(width() - kHandleWidth);
    m_barView->setPixmap(bar);
    m_barView->setGeometry(
        (width() - bar.width()) / 2, (height() - bar.height()) / 2, bar.width(), bar.height());
}
