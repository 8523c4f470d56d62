// The graph drawn offscreen at the main window's size: scale lines, curves and the time bar where a
// user sees them, +2 g at the top; a click in the area asks for a seek.
#include "GraphView.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QImage drawn(GraphView &view)
{
    QImage image(340, 130, QImage::Format_ARGB32);
    image.fill(Qt::black);
    view.render(&image);
    return image;
}

bool isScaleLine(QRgb pixel)
{
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) > 100
        && qRed(pixel) < 180;
}

bool isBackground(QRgb pixel)
{
    return qRed(pixel) == 204 && qGreen(pixel) == 204 && qBlue(pixel) == 204;
}

// The strongest pixel of one colour channel in a column, between two rows.
int rowOfStrongest(const QImage &image, int x, int fromRow, int toRow, int channel)
{
    int best = -1;
    int bestScore = 0;
    for (int row = fromRow; row <= toRow; ++row) {
        const QRgb p = image.pixel(x, row);
        const int c[] = { qRed(p), qGreen(p), qBlue(p) };
        const int score = c[channel] - (c[0] + c[1] + c[2] - c[channel]) / 2;
        if (score > bestScore) {
            bestScore = score;
            best = row;
        }
    }
    return best;
}

// Relative luminance as WCAG counts it, for the contrast of two pixels.
double luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

} // namespace

TEST(GraphView, ScaleLabelsStandOutFromTheBackground)
{
    GraphView view;
    view.resize(340, 130);
    const QImage image = drawn(view);
    // Each label sits left of the area, about centred on its line: "+2" near the top, "-2" near the bottom.
    for (const int lineRow : { 121 - 114, 121 - 57, 121 }) {
        SCOPED_TRACE(lineRow);
        QRgb lightest = qRgb(0, 0, 0);
        QRgb darkest = qRgb(255, 255, 255);
        int letterPixels = 0;
        for (int y = std::max(0, lineRow - 8); y <= std::min(129, lineRow + 8); ++y) {
            for (int x = 0; x < 19; ++x) {
                const QRgb p = image.pixel(x, y);
                if (luminance(p) > luminance(lightest))
                    lightest = p;
                if (luminance(p) < luminance(darkest))
                    darkest = p;
                letterPixels += qRed(p) > 240 ? 1 : 0;
            }
        }
        EXPECT_GT(letterPixels, 3) << "white letters drawn";
        // At least 4.5:1 between the letters and what surrounds them.
        EXPECT_GE((luminance(lightest) + 0.05) / (luminance(darkest) + 0.05), 4.5);
    }
}

TEST(GraphView, TheTopAndBottomLabelsKeepClearOfTheEdges)
{
    GraphView view;
    view.resize(340, 130);
    const QImage image = drawn(view);
    // The labels, their rims included, keep clear of the view's edges: a cut or cramped label
    // leaves its strokes in the two outermost rows.
    for (const int row : { 0, 1, 128, 129 }) {
        for (int x = 0; x < 19; ++x)
            EXPECT_TRUE(isBackground(image.pixel(x, row))) << "row " << row << " x " << x;
    }
}

TEST(GraphView, DrawsItsMomentsOverTheSpanItIsGiven)
{
    GraphView view;
    view.resize(340, 130);
    view.show();
    view.setTimeSpan(50, 250);
    EXPECT_DOUBLE_EQ(view.positionX(0.0), 50);
    EXPECT_DOUBLE_EQ(view.positionX(0.5), 150);
    view.setImpactMarks({ 0.5 });
    const QImage image = drawn(view);
    QVector<int> red;
    for (int x = 0; x < 340; ++x) {
        const QRgb p = image.pixel(x, 65);
        if (qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60)
            red << x;
    }
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GE(red.first(), 149);
    EXPECT_LE(red.last(), 150);
    // A click follows the same axis.
    QSignalSpy seeks(&view, &GraphView::seekRequested);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_DOUBLE_EQ(seeks.first().first().toDouble(), 0.25);
    // An empty span is the standard area again.
    view.setTimeSpan(0, 0);
    EXPECT_EQ(view.graphAreaLeftBottom(), QPointF(20, 8));
}

TEST(GraphView, DrawsTheScaleCurvesAndTimeBarWithPlusTwoAtTheTop)
{
    GraphView view;
    view.resize(340, 130);
    EXPECT_EQ(view.graphAreaLeftBottom(), QPointF(20, 8));
    EXPECT_EQ(view.graphAreaSize(), QSizeF(300, 114));
    EXPECT_EQ(view.graphAreaZeroValuePoint(), QPointF(20, 65));

    // Without samples: background and scale only, no time bar.
    view.updateTimePosition(0.75);
    QImage image = drawn(view);
    EXPECT_TRUE(isScaleLine(image.pixel(100, 64))) << "zero line";
    EXPECT_TRUE(isBackground(image.pixel(245, 75)));

    // First half +1 g, second half -1 g on x; y +0.5 g; z -1.5 g. 60 samples: a staircase.
    auto values = std::make_shared<std::vector<TRVGSensor>>();
    for (int i = 0; i < 60; ++i)
        values->emplace_back(i < 30 ? 1.0f : -1.0f, 0.5f, -1.5f);
    view.setGraphData(values);
    image = drawn(view);

    // The zero line is 65 points above the bottom: row 64 from the top.
    EXPECT_TRUE(isScaleLine(image.pixel(100, 64))) << "zero line";
    // The +1 g line (93.5 points up) is near row 36: drawn in the second half, where x is at -1 g.
    EXPECT_TRUE(isScaleLine(image.pixel(260, 35)) || isScaleLine(image.pixel(260, 36))) << "+1 g line";
    EXPECT_TRUE(isBackground(image.pixel(100, 20)));
    // Curves: red at +1 g left and at -1 g right, green at +0.5 g, blue at -1.5 g.
    EXPECT_EQ(rowOfStrongest(image, 60, 8, 121, 0), 36);
    const int redRight = rowOfStrongest(image, 260, 8, 121, 0);
    EXPECT_TRUE(redRight == 93 || redRight == 94) << redRight;
    const int green = rowOfStrongest(image, 100, 8, 121, 1);
    EXPECT_TRUE(green == 50 || green == 51) << green;
    const int blue = rowOfStrongest(image, 100, 8, 121, 2);
    EXPECT_TRUE(blue == 107 || blue == 108) << blue;

    // The white time bar at 3/4 of the area: x = 20 + 225, two points wide, over the area's height.
    for (int row : { 10, 75, 120 }) {
        EXPECT_EQ(image.pixel(245, row), qRgb(255, 255, 255)) << row;
        EXPECT_EQ(image.pixel(246, row), qRgb(255, 255, 255)) << row;
    }
    EXPECT_FALSE(image.pixel(245, 4) == qRgb(255, 255, 255)) << "bar stays in the area";

    // Moving the bar leaves the curves as they are.
    view.updateTimePosition(0.25);
    image = drawn(view);
    EXPECT_EQ(image.pixel(95, 75), qRgb(255, 255, 255));
    EXPECT_TRUE(isBackground(image.pixel(245, 75)));
    EXPECT_EQ(rowOfStrongest(image, 60, 8, 121, 0), 36);

    // Emptying the list empties the graph.
    view.setGraphData(nullptr);
    image = drawn(view);
    EXPECT_TRUE(isBackground(image.pixel(60, 40)));
}

TEST(GraphView, LeftClickInTheAreaAsksForThatPointOfTheRecording)
{
    GraphView view;
    view.resize(340, 130);
    view.show();
    QSignalSpy seeks(&view, &GraphView::seekRequested);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20 + 75, 60));
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 60)); // on the labels
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 125)); // below the area
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(200, 60));
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_DOUBLE_EQ(seeks.first().first().toDouble(), 0.25);
}
