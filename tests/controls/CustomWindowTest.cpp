#include "CustomWindow.h"
#include "MouseEvents.h"
#include "ScreenExtension.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ScreenExtension;

namespace {

struct WindowFixture : ::testing::Test
{
    CustomWindow window;
    QRect available;

    void SetUp() override
    {
        ASSERT_TRUE(QGuiApplication::primaryScreen());
        available = QGuiApplication::primaryScreen()->availableGeometry();
        window.resize(400, 300);
        window.show();
        window.move(available.left() + 100, available.top() + 100);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST_F(WindowFixture, IsBorderlessAndCentredAtFirstShow)
{
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    CustomWindow fresh;
    fresh.resize(200, 100);
    fresh.show();
    EXPECT_EQ(fresh.geometry().center(), available.center());
}

TEST_F(WindowFixture, DragMovesFreelyButNotAboveTheVisibleArea)
{
    const QPoint start = window.pos();
    mouse::press(&window, QPointF(50, 50));
    mouse::drag(&window, QPointF(20, 70)); // 30 left, 20 down
    EXPECT_EQ(window.pos(), start + QPoint(-30, 20));
    mouse::drag(&window, QPointF(-1000, 50)); // far left: allowed
    EXPECT_EQ(window.pos().x(), start.x() - 30 - 1050);
    mouse::drag(&window, QPointF(50, -1000)); // far up: stops at the top
    EXPECT_EQ(window.pos().y(), available.top());
    mouse::release(&window, QPointF(50, -1000));

    EXPECT_EQ(CustomWindow::constrainedOrigin(QPoint(5, 10), QRect(0, 24, 800, 600)), QPoint(5, 24));
    EXPECT_EQ(CustomWindow::constrainedOrigin(QPoint(-900, 30), QRect(0, 24, 800, 600)), QPoint(-900, 30));
}

// The content covers the whole window, as the main window's does; its edges and corners still
// show resize cursors and resize the window by a drag, never below its minimum size.
TEST_F(WindowFixture, EdgesAndCornersResizeLikeAFramedWindow)
{
    auto *content = new QWidget;
    window.setCentralWidget(content);
    window.setMinimumSize(300, 200);
    const struct
    {
        const char *name;
        QPoint at; // in the window, 400 x 300
        Qt::CursorShape cursor;
        QPoint drag;
        QMargins grown; // left, top, right, bottom
    } cases[] = {
        { "right", { 398, 150 }, Qt::SizeHorCursor, { 40, 9 }, { 0, 0, 40, 0 } },
        { "left", { 1, 150 }, Qt::SizeHorCursor, { -30, 0 }, { 30, 0, 0, 0 } },
        { "top", { 200, 1 }, Qt::SizeVerCursor, { 0, 20 }, { 0, -20, 0, 0 } },
        { "bottom", { 200, 298 }, Qt::SizeVerCursor, { 5, 25 }, { 0, 0, 0, 25 } },
        { "bottom right", { 398, 298 }, Qt::SizeFDiagCursor, { 10, 15 }, { 0, 0, 10, 15 } },
        { "top left", { 1, 1 }, Qt::SizeFDiagCursor, { -10, -15 }, { 10, 15, 0, 0 } },
        { "top right", { 398, 1 }, Qt::SizeBDiagCursor, { 10, -5 }, { 0, 5, 10, 0 } },
        { "bottom left", { 1, 298 }, Qt::SizeBDiagCursor, { -10, 5 }, { 10, 0, 0, 5 } },
        { "no smaller than the minimum", { 398, 150 }, Qt::SizeHorCursor, { -200, 0 }, { 0, 0, -100, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.setGeometry(QRect(available.topLeft() + QPoint(150, 150), QSize(400, 300)));
        QCoreApplication::processEvents();
        const QRect before = window.geometry();
        QWidget *under = window.childAt(c.at);
        ASSERT_NE(under, nullptr);
        ASSERT_NE(under, content) << "the content takes the edge";
        EXPECT_EQ(under->cursor().shape(), c.cursor);
        const QPoint local = under->mapFrom(&window, c.at);
        mouse::press(under, local);
        mouse::drag(under, local + c.drag);
        mouse::release(under, local + c.drag);
        EXPECT_EQ(window.geometry(), before.marginsAdded(c.grown));
    }
    // Inside the edges the content has the mouse; in full screen there are no edges.
    EXPECT_EQ(window.childAt(QPoint(200, 150)), content);
    window.enterFullscreen();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.childAt(QPoint(window.width() - 1, 150)), content);
    window.leaveFullscreen();
}

TEST_F(WindowFixture, FullScreenTogglesReturnToTheInitialFrame)
{
    QSignalSpy changed(&window, &CustomWindow::isFullScreenChanged);
    const QRect startFrame = window.geometry();
    window.setInitialFrame(startFrame);
    window.move(window.pos() + QPoint(40, 40)); // moved since start-up

    QTest::keyClick(&window, Qt::Key_Escape); // not in full screen: passed on
    EXPECT_EQ(window.geometry().topLeft(), startFrame.topLeft() + QPoint(40, 40));
    window.leaveFullscreen();
    EXPECT_EQ(changed.size(), 0);

    window.enterFullscreen();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.geometry(), window.screen()->geometry());
    window.enterFullscreen();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(window.geometry(), window.screen()->geometry());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_EQ(window.geometry(), startFrame);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_FALSE(changed.at(1).at(0).toBool());
    EXPECT_EQ(presentationOptions(), PresentationOptions());
}

TEST_F(WindowFixture, FirstFullScreenWithoutInitialFrameTakesTheCurrentOne)
{
    const QRect before = window.geometry();
    window.enterFullscreen();
    EXPECT_EQ(window.initialFrame(), before);
    window.leaveFullscreen();
    EXPECT_EQ(window.geometry(), before);
}

// Where nothing composes translucent windows (as offscreen) there is no margin to show black; with
// the shadow on, it is drawn around the content, darker below, and goes in full screen.
TEST_F(WindowFixture, ShadowAroundTheContentOnlyWhereWindowsAreComposed)
{
    EXPECT_FALSE(window.isShadowShown());
    EXPECT_TRUE(window.shadowMargins().isNull());

    const QRect content = window.contentFrame();
    window.setShadowShown(true);
    const QMargins margins = window.shadowMargins();
    ASSERT_FALSE(margins.isNull());
    EXPECT_GT(margins.bottom(), margins.top());
    EXPECT_EQ(window.contentFrame(), content); // the content stays where it was
    EXPECT_EQ(window.geometry(), content.marginsAdded(margins));

    QWidget inside; // clear, as the window's boxes are
    window.setCentralWidget(&inside);
    const QRect local = window.rect().marginsRemoved(margins);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.geometry() == local; }));
    const QImage picture = window.grab().toImage();
    const auto alphaAt = [&](int x, int y) { return qAlpha(picture.pixel(x, y)); };
    // Opaque in the window colour: a composing desktop must not show through the content.
    EXPECT_EQ(picture.pixelColor(local.center()), window.palette().color(QPalette::Window));
    EXPECT_EQ(alphaAt(local.left(), local.top()), 255);
    EXPECT_EQ(alphaAt(0, 0), 0); // fades out towards the window's edge
    EXPECT_GT(alphaAt(local.center().x(), local.bottom() + 2), alphaAt(local.center().x(), local.top() - 2));
    EXPECT_GT(alphaAt(local.left() - 1, local.center().y()),
        alphaAt(local.left() - margins.left() + 2, local.center().y()));
    EXPECT_LT(picture.pixelColor(local.center().x(), local.bottom() + 2).value(), 20); // black, translucent

    // A drag stops with the content's top edge, not the shadow's, at the top of the visible area.
    mouse::press(&window, QPointF(local.center()));
    mouse::drag(&window, QPointF(local.center()) + QPointF(0, -2000));
    mouse::release(&window, QPointF(local.center()) + QPointF(0, -2000));
    EXPECT_EQ(window.contentFrame().top(), available.top());

    const QRect before = window.geometry();
    window.enterFullscreen();
    EXPECT_TRUE(window.shadowMargins().isNull());
    EXPECT_EQ(window.contentFrame(), window.screen()->geometry());
    window.leaveFullscreen();
    EXPECT_EQ(window.geometry(), before);
    EXPECT_EQ(window.shadowMargins(), margins);
    window.takeCentralWidget();
}

TEST(ScreenExtension, MenuBarDockAndPresentationOptions)
{
    EXPECT_TRUE(hasMenuBar(true, true));
    EXPECT_FALSE(hasMenuBar(false, true));
    EXPECT_TRUE(hasMenuBar(false, false));

    const QRect frame(0, 0, 1920, 1080);
    const struct
    {
        QRect available;
        bool menuBar;
        bool dock;
    } cases[] = {
        { QRect(0, 24, 1920, 1056), true, false }, // menu bar only
        { QRect(0, 24, 1920, 990), true, true }, // dock at the bottom
        { QRect(70, 24, 1850, 1056), true, true }, // dock on the left
        { QRect(0, 0, 1920, 1080), false, false }, // bare screen
        { QRect(0, 24, 1920, 1056), false, true }, // no menu bar here: the 24 points are a dock
    };
    for (const auto &c : cases)
        EXPECT_EQ(hasDock(frame, c.available, c.menuBar), c.dock)
            << c.available.x() << "," << c.available.height();

    const PresentationOptions none;
    EXPECT_EQ(fullscreenPresentationOptions(none, true, false), AutoHideMenuBar | AutoHideDock);
    EXPECT_EQ(fullscreenPresentationOptions(none, false, true), PresentationOptions(AutoHideDock));
    EXPECT_EQ(fullscreenPresentationOptions(none, false, false), none);
    EXPECT_EQ(nonFullscreenPresentationOptions(AutoHideMenuBar | AutoHideDock, false, true),
        PresentationOptions(AutoHideMenuBar));
    EXPECT_EQ(nonFullscreenPresentationOptions(AutoHideMenuBar | AutoHideDock, true, false), none);

    QScreen *primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(screenWithDisplayID(displayID(primary)), primary);
    EXPECT_TRUE(isScreen(primary, primary));
    EXPECT_TRUE(ScreenExtension::hasMenuBar(primary));
}
