/*
 * Moves the handles of a slider by synthetic mouse events and by values set from outside, then
 * checks their ratios, their frames and the value maps handed to the callback. The fixture
 * supplies a shown slider of fixed size but no callback, so a test that counts reports calls
 * watch() first. A handle's ratio follows from its left edge, while drags are given by its centre,
 * which explains the half knob width in many numbers. The axis view is tested apart from the
 * slider, first by its tick rectangles and then by rendered pixels.
 */
#include "MouseEvents.h"
#include "UbiSliderAxisView.h"
#include "XHMultiHandleSlider.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The width sets the arithmetic of these tests: on a slider 413 wide the left edge travels 413 -
// 13 = 400, so ratio r puts it at 400 * r and the centre at 400 * r + 6.5.
QPixmap knob()
{
    QPixmap pixmap(13, 17);
    pixmap.fill(Qt::gray);
    return pixmap;
}

struct SliderFixture : ::testing::Test
{
    XHMultiHandleSlider slider;
    // One map for each report, in order of arrival; stays empty unless watch() was called.
    QList<XHMultiHandleSlider::ValueMap> calls;

    void SetUp() override
    {
        slider.resize(413, 21);
        slider.show();
    }
    void watch()
    {
        slider.setValueChangedCallback([this](const XHMultiHandleSlider::ValueMap &v) { calls.append(v); });
    }
    // Drags a handle from its centre to the given centre x.
    void dragHandle(const QString &name, qreal toCentreX)
    {
        // A copy, taken before the press, so the height used for the later events does not depend
        // on where the handle has moved. Pressing the exact centre makes the target x the new
        // centre as well.
        const QRectF frame = slider.handle(name)->handleFrame;
        mouse::press(&slider, frame.center());
        mouse::drag(&slider, QPointF(toCentreX, frame.center().y()));
        mouse::release(&slider, QPointF(toCentreX, frame.center().y()));
    }
};

} // namespace

TEST_F(SliderFixture, TrackHandlePlacementAndDragRatio)
{
    watch();
    EXPECT_FALSE(slider.hasHandles());
    slider.addHandle(QStringLiteral("Low"), knob(), 0.25f);
    EXPECT_FLOAT_EQ(slider.trackLength(), 400.0f);
    XHSliderHandle *low = slider.handle(QStringLiteral("Low"));
    ASSERT_TRUE(low && low->handleView);
    // The left edge is 0.25 * 400 = 100, and the knob is centred vertically at (21 - 17) / 2 = 2.
    EXPECT_EQ(low->handleView->geometry(), QRect(100, 2, 13, 17));
    EXPECT_EQ(low->handleView->property("tag").toInt(), XHMultiHandleSlider::kHandleTag);

    // Centre 206.5 means left edge 200, and 200 / 400 = 0.5.
    dragHandle(QStringLiteral("Low"), 206.5);
    EXPECT_FLOAT_EQ(low->curRatio, 0.5f);
    EXPECT_EQ(low->handleView->x(), 200);
    // Press, drag and release together make one report, not one for each event.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FLOAT_EQ(calls.last().value(QStringLiteral("Low")), 0.5f);

    // The bar runs between the centres of handles at both ends.
    const QLabel *bar = nullptr;
    // The bar is a label among the slider's children and is told from the others by its tag
    // property.
    for (QLabel *child : slider.findChildren<QLabel *>()) {
        if (child->property("tag").toInt() == XHMultiHandleSlider::kBarTag)
            bar = child;
    }
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->geometry(), QRect(6, 8, 400, 4));
}

TEST_F(SliderFixture, HandlesStopAtNeighboursAndEndsAndReportAllValues)
{
    watch();
    // Values are percent of the card, to check the conversion reaches the map.
    const auto toPercent = [](float r) { return r * 100.0f; };
    const auto fromPercent = [](float v) { return v / 100.0f; };
    slider.addHandle(QStringLiteral("Low"), knob(), 0.3f, toPercent, fromPercent);
    slider.addHandle(QStringLiteral("High"), knob(), 0.7f, toPercent, fromPercent);
    XHSliderHandle *low = slider.handle(QStringLiteral("Low"));
    XHSliderHandle *high = slider.handle(QStringLiteral("High"));
    // addHandle takes a ratio even when converters are given; the map holds the converted value,
    // so 0.7 becomes 70.
    EXPECT_FLOAT_EQ(slider.values().value(QStringLiteral("High")), 70.0f);

    dragHandle(QStringLiteral("Low"), 400);
    EXPECT_FLOAT_EQ(low->handleFrame.right(), high->handleFrame.left());
    ASSERT_FALSE(calls.isEmpty());
    // A report carries the values of all handles, including the one that did not move.
    EXPECT_EQ(calls.last().size(), 2);
    EXPECT_FLOAT_EQ(calls.last().value(QStringLiteral("High")), 70.0f);
    // "High" starts at 0.7 * 400 = 280. "Low" stops with its right edge there, so its left edge is
    // 280 - 13 = 267, which is 66.75 percent of 400.
    EXPECT_FLOAT_EQ(calls.last().value(QStringLiteral("Low")), (280.0f - 13.0f) / 4.0f);

    dragHandle(QStringLiteral("High"), 0);
    EXPECT_FLOAT_EQ(high->handleFrame.left(), low->handleFrame.right());

    // Beyond the end the left edge stops at 400, which puts the right edge at 413.
    dragHandle(QStringLiteral("High"), 1000);
    EXPECT_FLOAT_EQ(high->curRatio, 1.0f);
    EXPECT_DOUBLE_EQ(high->handleFrame.right(), 413.0);
    dragHandle(QStringLiteral("Low"), -50);
    EXPECT_FLOAT_EQ(low->curRatio, 0.0f);
    EXPECT_EQ(low->handleView->x(), 0);
}

TEST_F(SliderFixture, PressOnBarAndStillDragsMakeNoCallback)
{
    watch();
    slider.addHandle(QStringLiteral("Low"), knob(), 0.3f);
    slider.addHandle(QStringLiteral("High"), knob(), 0.7f);
    // The handles cover 120 to 133 and 280 to 293, so x 200 hits neither, and the drag that
    // follows has no handle to move.
    mouse::press(&slider, QPointF(200, 10));
    mouse::drag(&slider, QPointF(250, 10));
    mouse::release(&slider, QPointF(250, 10));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FLOAT_EQ(slider.handle(QStringLiteral("Low"))->curRatio, 0.3f);
    EXPECT_FLOAT_EQ(slider.handle(QStringLiteral("High"))->curRatio, 0.7f);

    // Centre of "Low" is at 0.3 * 400 + 6.5; dragging to that very point moves nothing.
    const QPointF centre = slider.handle(QStringLiteral("Low"))->handleFrame.center();
    mouse::press(&slider, centre);
    mouse::drag(&slider, centre);
    mouse::release(&slider, centre);
    EXPECT_TRUE(calls.isEmpty());

    // Without a callback a drag moves the handle but leaves the values alone.
    slider.setValueChangedCallback({});
    dragHandle(QStringLiteral("Low"), 106.5);
    // The left edge went to 100, so the ratio is 0.25 while the map still says 0.3: without a
    // callback the two can differ.
    EXPECT_FLOAT_EQ(slider.handle(QStringLiteral("Low"))->curRatio, 0.25f);
    EXPECT_FLOAT_EQ(slider.values().value(QStringLiteral("Low")), 0.3f);
}

TEST_F(SliderFixture, OverlappingHandlesFirstAddedWinsAndNeitherLimits)
{
    watch();
    slider.addHandle(QStringLiteral("High"), knob(), 0.5f);
    slider.addHandle(QStringLiteral("Low"), knob(), 0.5f);
    // Both frames cover 200 to 213, so the press hits both and the order of adding decides. "High"
    // must get past "Low" although they overlap at the start, or two handles on one spot could
    // never be parted.
    dragHandle(QStringLiteral("High"), 1000);
    EXPECT_FLOAT_EQ(slider.handle(QStringLiteral("High"))->curRatio, 1.0f);
    EXPECT_FLOAT_EQ(slider.handle(QStringLiteral("Low"))->curRatio, 0.5f);
}

TEST_F(SliderFixture, OwnerWritesValueAndHandleStaysBetweenNeighbours)
{
    watch();
    slider.addHandle(QStringLiteral("Low"), knob(), 0.3f);
    slider.addHandle(QStringLiteral("High"), knob(), 0.7f);
    XHSliderHandle *low = slider.handle(QStringLiteral("Low"));

    // A value set by the owner is reported through the callback just as a drag is.
    slider.setValue(QStringLiteral("Low"), 0.5f);
    EXPECT_FLOAT_EQ(low->curRatio, 0.5f);
    EXPECT_EQ(low->handleView->x(), 200);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FLOAT_EQ(calls.last().value(QStringLiteral("Low")), 0.5f);

    // Past "High": kept by its left edge so its right edge meets "High".
    slider.setValue(QStringLiteral("Low"), 0.95f);
    EXPECT_FLOAT_EQ(low->handleFrame.right(), slider.handle(QStringLiteral("High"))->handleFrame.left());
    // The stored value is the one reached, 267 / 400 = 0.6675, not the 0.95 asked for.
    EXPECT_FLOAT_EQ(slider.values().value(QStringLiteral("Low")), low->curRatio);
    const int callsBefore = calls.size();
    slider.setValue(QStringLiteral("Low"), 0.99f); // already against "High"
    EXPECT_EQ(calls.size(), callsBefore);
    EXPECT_FLOAT_EQ(slider.values().value(QStringLiteral("Low")), low->curRatio);

    // An unknown name is ignored and must not create an entry in the map.
    slider.setValue(QStringLiteral("Missing"), 0.1f);
    EXPECT_FALSE(slider.values().contains(QStringLiteral("Missing")));
}

TEST(UbiSliderAxisView, TwentyTwoTicksWithThreeMajor)
{
    const QVector<QRectF> ticks = UbiSliderAxisView::tickRects(QSizeF(408, 16));
    ASSERT_EQ(ticks.size(), 22);
    // The step is 440 / 22 = 20, so tick 1 starts at 28. Major ticks span y 5 to 13 and minor ones
    // 6 to 11, which gives the rows probed below.
    const qreal step = (408.0 + 32.0) / 22.0;
    for (int i = 0; i < ticks.size(); ++i) {
        const bool major = i == 0 || i == 10 || i == 21;
        EXPECT_DOUBLE_EQ(ticks[i].left(), i * step + 8.0) << i;
        EXPECT_DOUBLE_EQ(ticks[i].width(), 1.0);
        EXPECT_DOUBLE_EQ(ticks[i].height(), major ? 8.0 : 5.0) << i;
        EXPECT_DOUBLE_EQ(ticks[i].bottom(), 16.0 - (major ? 3.0 : 5.0)) << i;
    }

    UbiSliderAxisView axis;
    axis.resize(408, 16);
    QPalette palette = axis.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    axis.setPalette(palette);
    QImage image(axis.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // DrawChildren keeps the window background from covering the black fill; the ticks take their
    // white from the palette's WindowText.
    axis.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(8, 6), QColor(Qt::white)); // major tick 0
    EXPECT_EQ(image.pixelColor(8, 4), QColor(Qt::black)); // above it
    EXPECT_EQ(image.pixelColor(int(step) + 8, 9), QColor(Qt::white)); // minor tick 1
    EXPECT_EQ(image.pixelColor(int(step) + 8, 5), QColor(Qt::black));
}
