#include "XHSliderHandle.h"

XHSliderHandle::XHSliderHandle(const QString &name, const QPixmap &handleImage, float curRatio,
                               Conversion valueForRatio, Conversion ratioForValue)
    : name(name)
    , handleImage(handleImage)
    , curRatio(curRatio)
    , m_valueForRatio(std::move(valueForRatio))
    , m_ratioForValue(std::move(ratioForValue))
{
}

float XHSliderHandle::curValue() const
{
    return m_valueForRatio ? m_valueForRatio(curRatio) : curRatio;
}

float XHSliderHandle::ratioForValue(float value) const
{
    return m_ratioForValue ? m_ratioForValue(value) : value;
}
