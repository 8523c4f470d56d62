/*
 * Drives the picture widgets and checks what they show, either through the pixmaps they report or
 * through pixels read from a rendered copy. The helpers make flat-coloured pixmaps, compare
 * pictures by content and report enter and leave, by direct handler calls for the image button and
 * by Qt events for other widgets. Painting tests size a widget, render it and probe pixels on both
 * sides of an expected edge, so an error of one pixel shows. Tests that name pictures also need
 * those pictures among the program's resources.
 */
#include "CustomBackgroundBox.h"
#include "ResourceImages.h"
#include "TRVScrollableVideoContainerView.h"
#include "TRVTexts.h"
#include "ZNColorBackgroundView.h"
#include "ZNImageButton.h"
#include "ZNImageButtonCell.h"
#include "ZNThreePartImageView.h"
#include "ZNVideoBackgroundImageView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QPixmap solid(QColor color, int w = 10, int h = 10)
{
    QPixmap pixmap(w, h);
    pixmap.fill(color);
    return pixmap;
}

// Compares pixels, since two pixmaps with the same content need not be the same object. A null
// first picture never matches, so an image that failed to load cannot pass by equalling another
// missing one.
bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

// What the button's tracking area reports.
void enter(ZNImageButton *button)
{
    button->mouseEntered();
}

// Can be called more often than enter(), which the capture count test uses to send one leave too
// many.
void leave(ZNImageButton *button)
{
    button->mouseExited();
}

void enterWidget(QWidget *w)
{
    // The point (1, 1) serves as local and scene position; only the global one has to be mapped.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
}

void leaveWidget(QWidget *w)
{
    QEvent event(QEvent::Leave);
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack and a signal spy can be read right after the call.
    QApplication::sendEvent(w, &event);
}

// Passing only DrawChildren leaves out the window background, so what remains in the image was
// painted by the widget itself.
QImage rendered(
    QWidget *w, QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren)
{
    QImage image(w->size(), QImage::Format_ARGB32);
    // A QImage made from a size holds undefined pixels; without this fill the checks for alpha 0
    // would read leftovers.
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), flags);
    return image;
}

} // namespace

TEST(ZNImageButton, LoadsRolloverAndPressedImagesByName)
{
    ZNImageButton button;
    // One name brings three pictures that differ in the last letter: "_n" is shown normally, "_f"
    // on rollover and "_p" while pressed.
    button.setImageName(QStringLiteral("icon_play_n"));
    EXPECT_TRUE(samePicture(button.displayedImage(), imageNamed(QStringLiteral("icon_play_n"))));
    EXPECT_TRUE(samePicture(button.rolloverImage(), imageNamed(QStringLiteral("icon_play_f"))));
    EXPECT_TRUE(samePicture(button.pressedImage(), imageNamed(QStringLiteral("icon_play_p"))));
    EXPECT_EQ(button.sizeHint(), QSize(44, 44));
    EXPECT_TRUE(button.text().isEmpty());

    button.setImageName(QStringLiteral("ci_no_bg")); // no companions: none
    // The pictures found for the previous name must be dropped, or the button would roll over to
    // an icon that no longer belongs to it.
    EXPECT_TRUE(button.rolloverImage().isNull());
    EXPECT_TRUE(button.pressedImage().isNull());
}

// The button covers 40 to 59 on both axes, so with the margin of 4 its area runs from 36 to 63.
// The moves go to the window because most of them do not hit the button itself.
TEST(ZNImageButton, RolloverAreaReachesFourPointsPastTheButton)
{
    QWidget window;
    window.resize(100, 100);
    auto *button = new ZNImageButton(&window);
    const QPixmap normal = solid(Qt::darkGray), rollover = solid(Qt::cyan);
    button->setActiveImage(normal);
    button->setRolloverImage(rollover);
    button->setGeometry(40, 40, 20, 20);
    // Covers x from 0 to 36, so the point (36, 50) lies in the button's margin but on another
    // widget.
    auto *neighbour = new QWidget(&window); // the margin may lie over another widget
    neighbour->setGeometry(0, 0, 37, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The order matters. Three moves in a row stay inside the area, and the count must remain 1
    // through them; the following moves leave and enter again.
    const struct
    {
        QPoint at;
        bool rollover;
    } moves[] = {
        { { 30, 50 }, false },
        { { 36, 50 }, true }, // 4 points left of the button, over the neighbour
        { { 50, 50 }, true },
        { { 63, 63 }, true }, // inside, then the far corner of the margin
        { { 65, 50 }, false },
        { { 50, 35 }, false }, // 5 points out
        { { 50, 37 }, true },
    };
    for (const auto &move : moves) {
        QTest::mouseMove(&window, move.at);
        EXPECT_EQ(samePicture(button->displayedImage(), rollover), move.rollover)
            << move.at.x() << "," << move.at.y();
        EXPECT_EQ(button->numberOfCaptures(), move.rollover ? 1 : 0);
    }
    // The last move left the pointer inside with a capture count of 1, so hiding has to release it
    // without a leave.
    button->hide();
    EXPECT_EQ(button->numberOfCaptures(), 0);
}

TEST(ZNImageButton, CaptureCountNeverNegativeAndImagesPerState)
{
    ZNImageButton button;
    const QPixmap normal = solid(Qt::darkGray), rollover = solid(Qt::cyan), pressed = solid(Qt::blue),
                  inactive = solid(Qt::black);
    button.setActiveImage(normal);
    button.setInactiveImage(inactive);
    button.setRolloverImage(rollover);
    button.setPressedImage(pressed);
    button.resize(10, 10);
    button.show();

    enter(&button);
    EXPECT_EQ(button.numberOfCaptures(), 1);
    EXPECT_TRUE(samePicture(button.displayedImage(), rollover));
    // Enter, leave, enter, leave takes the count through 1, 0, 1, 0. The surplus leave must stop
    // at 0; at -1 the next enter would only bring it back to 0.
    leave(&button);
    enter(&button);
    leave(&button);
    leave(&button); // one leave too many
    EXPECT_EQ(button.numberOfCaptures(), 0);
    EXPECT_TRUE(samePicture(button.displayedImage(), normal));

    // Held down: the pressed image.
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(samePicture(button.displayedImage(), pressed));
    // displayedImage() tells which picture was chosen; the rendered pixel shows that it is painted
    // too.
    EXPECT_EQ(rendered(&button).pixelColor(5, 5), QColor(Qt::blue));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_TRUE(samePicture(button.displayedImage(), normal));

    // Disabled: never the rollover image, and not dimmed.
    enter(&button);
    button.setEnabled(false);
    EXPECT_TRUE(samePicture(button.displayedImage(), inactive));
    enter(&button);
    EXPECT_TRUE(samePicture(button.displayedImage(), inactive));
    button.setEnabled(true);
    // Enabling brings back the normal picture although the pointer was reported inside. The
    // rollover picture returns only with updateRollOverImage().
    EXPECT_TRUE(samePicture(button.displayedImage(), normal));
    button.updateRollOverImage();
    EXPECT_TRUE(samePicture(button.displayedImage(), rollover));
}

// The names come in the order left, centre, right. The plain set belongs to the flags (true,
// false); a false first flag or a true second one gives the pressed set. The loop therefore checks
// that the pictures of both sets exist.
TEST(ZNImageButtonCell, BezelImagesPerState)
{
    EXPECT_EQ(ZNImageButtonCell::bezelImageNames(true, false).at(1), QStringLiteral("bg_bt_info_center"));
    EXPECT_EQ(
        ZNImageButtonCell::bezelImageNames(false, false).at(0), QStringLiteral("bg_bt_info_left_pressed"));
    EXPECT_EQ(
        ZNImageButtonCell::bezelImageNames(true, true).at(2), QStringLiteral("bg_bt_info_right_pressed"));
    for (const bool on : { true, false }) {
        for (const QString &name : ZNImageButtonCell::bezelImageNames(on, false))
            EXPECT_FALSE(imageNamed(name).isNull()) << name.toStdString();
    }
}

TEST(ImageViews, ThreePartCapsKeepTheirWidthAndMiddleStretches)
{
    ZNThreePartImageView view;
    view.resize(100, 20);
    // At a width of 100 the left cap takes x 0 to 4 and the right cap starts at 100 - 7 = 93,
    // leaving 5 to 92 to the middle. The probes at y 19 and y 0 show that pictures 8 high are
    // stretched over the full height of 20.
    view.setImagesLeft(solid(Qt::red, 5, 8), solid(Qt::green, 1, 8), solid(Qt::blue, 7, 8));
    const QImage image = rendered(&view);
    EXPECT_EQ(image.pixelColor(4, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(92, 19), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(93, 0), QColor(Qt::blue));

    view.setImagesNamed(QStringLiteral("bottom-background"));
    EXPECT_FALSE(view.middleImage().isNull());
}

TEST(ImageViews, NinePartBackgroundWithCentredLogo)
{
    ZNVideoBackgroundImageView view;
    view.resize(300, 200);
    view.setBackgroundNineImageName(QStringLiteral("v1"));
    const NinePartImages &parts = view.backgroundImages();
    for (const QPixmap *part : { &parts.topLeft, &parts.topRight, &parts.bottomLeft, &parts.bottomRight,
             &parts.leftEdge, &parts.rightEdge, &parts.topEdge, &parts.bottomEdge, &parts.center })
        EXPECT_FALSE(part->isNull());
    const QImage plain = rendered(&view);
    EXPECT_EQ(plain.pixelColor(150, 100).alpha(), 255); // the centre fill covers the middle

    // The logo keeps its size of 20 by 10: its left edge is (300 - 20) / 2 = 140 and its top (200
    // - 10) / 2 = 95. It ends at 159 and 104, so x 139 and 160 must still show the background.
    view.setLogoImage(solid(Qt::magenta, 20, 10));
    const QImage withLogo = rendered(&view);
    EXPECT_EQ(withLogo.pixelColor(140, 95), QColor(Qt::magenta));
    EXPECT_EQ(withLogo.pixelColor(159, 104), QColor(Qt::magenta));
    EXPECT_NE(withLogo.pixelColor(139, 95), QColor(Qt::magenta));
    EXPECT_NE(withLogo.pixelColor(160, 104), QColor(Qt::magenta));
    EXPECT_FALSE(imageNamed(QStringLiteral("v1_front_logo")).isNull());
}

TEST(ImageViews, ColourBackgroundsFill)
{
    ZNColorBackgroundView colour;
    colour.resize(20, 20);
    // Until a colour is set the view paints nothing, and the image stays transparent.
    EXPECT_EQ(rendered(&colour, QWidget::DrawChildren).pixelColor(10, 10).alpha(), 0);
    colour.setBackgroundColor(QColor(10, 20, 30));
    EXPECT_EQ(rendered(&colour, QWidget::DrawChildren).pixelColor(10, 10), QColor(10, 20, 30));

    CustomBackgroundBox box;
    box.resize(40, 40);
    // rgb() reduces both sides to 8 bits a channel, here 106, 95 and 91. QColor keeps fractions
    // more finely than a pixel can, so comparing the colours directly would fail.
    EXPECT_EQ(rendered(&box).pixelColor(20, 20).rgb(), QColor::fromRgbF(0.416f, 0.373f, 0.357f).rgb());
}

// Real events are sent here instead of handler calls, so the way from event to signal is covered;
// each event must give exactly one signal.
TEST(TRVScrollableVideoContainerView, ReportsEnterAndLeave)
{
    TRVScrollableVideoContainerView view;
    QSignalSpy entered(&view, &TRVScrollableVideoContainerView::mouseEntered);
    QSignalSpy exited(&view, &TRVScrollableVideoContainerView::mouseExited);
    enterWidget(&view);
    leaveWidget(&view);
    EXPECT_EQ(entered.size(), 1);
    EXPECT_EQ(exited.size(), 1);
}
