// The application's look: what the user must be able to tell apart.
#include "AppStyle.h"
#include "SegmentedControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QColor middleOf(const QImage &image, const QRect &rect)
{
    return image.pixelColor(rect.center().x(), rect.top() + 2);
}

} // namespace

TEST(AppStyle, TheChosenSegmentStandsOutFromTheOthers)
{
    applyApplicationStyle(*qApp);
    SegmentedControl control;
    control.setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        control.setLabel(QString::number(i + 1), i);
    control.setSelectedSegment(1);
    control.resize(300, 30);
    control.show();
    const QImage image = control.grab().toImage();

    const QColor chosen = middleOf(image, control.buttonForSegment(1)->geometry());
    const QColor other = middleOf(image, control.buttonForSegment(0)->geometry());
    // Far apart in brightness and hue, not a shade darker.
    EXPECT_GT(std::abs(chosen.value() - other.value()) + std::abs(chosen.blue() - other.blue()), 120)
        << chosen.name().toStdString() << " vs " << other.name().toStdString();
    qApp->setStyleSheet(QString());
}
