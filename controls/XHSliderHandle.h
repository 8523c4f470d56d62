#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

// One named handle of an XHMultiHandleSlider: its picture, its position on the track as a ratio
// 0..1, and optional conversions between ratio and the value the owner works with.
class XHSliderHandle
{
public:
    using Conversion = std::function<float(float)>;

    XHSliderHandle(const QString &name, const QPixmap &handleImage, float curRatio,
        Conversion valueForRatio = {}, Conversion ratioForValue = {});

    QString name;
    QPixmap handleImage;
    float curRatio = 0.0f;
    QPointer<QWidget> handleView;
    // Exact frame of the handle view in slider coordinates; the widget itself sits on whole pixels.
    QRectF handleFrame;

    // The value conversion applied to curRatio, or curRatio itself without one.
    float curValue() const;
    // The inverse conversion applied to value, or the value itself without one.
    float ratioForValue(float value) const;

private:
    Conversion m_valueForRatio;
    Conversion m_ratioForValue;
};
