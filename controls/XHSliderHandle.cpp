/*
 * Stores a handle's ratio and converts it on request.
 */
#include "XHSliderHandle.h"

XHSliderHandle::XHSliderHandle(const QString &handleName, const QPixmap &image, float ratio,
    Conversion valueForRatio, Conversion ratioForValue)
    : name(handleName)
    , handleImage(image)
    , curRatio(ratio)
    , m_valueForRatio(std::move(valueForRatio))
    , m_ratioForValue(std::move(ratioForValue))
{ }

float XHSliderHandle::curValue() const
{
    return m_valueForRatio ? m_valueForRatio(curRatio) : curRatio;
}

// Should undo the other conversion; otherwise a value set through the slider reads back as a
// different one.
float XHSliderHandle::ratioForValue(float value) const
{
    return m_ratioForValue ? m_ratioForValue(value) : value;
}
