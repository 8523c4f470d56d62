/*
 * Connects the playback controller and its play state with the main window's widgets, in both
 * directions. The constructor makes the connections once, skipping views that are null; after that
 * everything runs on signals and on the resize events of the video area. Values go from the
 * controller to the views, and the user's actions go back as calls on the controller. The window's
 * size and full screen are changed only here, at the controller's request.
 */
#include "TRVPlaybackBinder.h"

#include "SystemHelpers.h"

#include "CustomWindow.h"
#include "RQProgressIndicator.h"
#include "ResourceImages.h"
#include "TRVBlackBoxData.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackController.h"
#include "TRVTelemetryDisplay.h"
#include "TRVTransportBar.h"
#include "ZNImageButton.h"
#include "ZNVideoBackgroundImageView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

constexpr double kSizeStepFraction = 0.2;
constexpr int kScreenHeightReserve = 100;

} // namespace

TRVPlaybackBinder::TRVPlaybackBinder(TRVPlaybackController *controller, const Views &views, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_views(views)
{
    bindTransportBar();
    bindPositionSlider(m_views.videoPositionSliderForFullScreen);
    // One connection serves both the bar and the full-screen slider, so they show the same value.
    connect(
        m_controller, &TRVPlaybackController::sliderValueChanged, this, &TRVPlaybackBinder::showSliderValue);
    bindLoading();
    bindWindow();
    bindTelemetryDisplay();
    if (m_views.video1View) {
        // The signal reports only changes, so the present value is set by hand first.
        m_views.video1View->setVisible(m_controller->videoVisible());
        connect(m_controller, &TRVPlaybackController::videoVisibleChanged, m_views.video1View,
            &QWidget::setVisible);
    }
    if (m_views.player1BackgroundView) {
        connect(m_controller, &TRVPlaybackController::loadBegan, m_views.player1BackgroundView, [this] {
            m_views.player1BackgroundView->setLogoImage(imageNamed(QStringLiteral("v1_front_logo")));
        });
    }
}

// Two-way: a drag writes the position as it goes and seeks when released; a click on the groove
// or a key seeks at once. The controller's value comes back without an echo.
void TRVPlaybackBinder::bindPositionSlider(QSlider *slider)
{
    if (!slider)
        return;
    // Set before valueChanged is connected, so that a value moved by the new range cannot reach
    // the controller as a seek.
    slider->setRange(0, TRVPlaybackController::kSliderSteps);
    connect(slider, &QSlider::valueChanged, m_controller,
        [this, slider](int value) { m_controller->positionSliderChanged(value, slider->isSliderDown()); });
    connect(slider, &QSlider::sliderPressed, m_controller, [this] { m_controller->setSliderHeld(true); });
    // The hold ends before the seek: while it lasts the controller sends no slider values, and the
    // sliders would miss a position set by the seek.
    connect(slider, &QSlider::sliderReleased, m_controller, [this, slider] {
        m_controller->setSliderHeld(false);
        m_controller->videoPositionSliderMoved(slider->value());
    });
}

void TRVPlaybackBinder::showSliderValue(int value)
{
    if (m_views.transportBar)
        m_views.transportBar->setPositionValue(value);
    QSlider *slider = m_views.videoPositionSliderForFullScreen;
    if (!slider || slider->isSliderDown())
        return;
    // Without the blocker each position update during playback would come back through
    // valueChanged with the slider not held, and the controller would take it for a click and
    // seek. The slider still repaints, as only its signals are blocked.
    const QSignalBlocker echo(slider);
    slider->setValue(value);
}

// The bar shows the play state and asks the controller for what the user does with the slider
// and the volume; its buttons run the window's commands.
void TRVPlaybackBinder::bindTransportBar()
{
    TRVTransportBar *bar = m_views.transportBar;
    if (!bar)
        return;
    TRVPlayInfo *info = m_controller->playInfo();
    TRVPlaybackController *controller = m_controller;
    // Both signals need this, because the remaining time is time minus length: at 30000 of 60000
    // ms it is -30000, and a new length alone changes it.
    const auto showTimes = [bar, info] { bar->setTimes(info->time(), info->remainingTime()); };
    connect(info, &TRVPlayInfo::timeChanged, bar, showTimes);
    connect(info, &TRVPlayInfo::lengthChanged, bar, showTimes);
    showTimes();
    connect(info, &TRVPlayInfo::speedChanged, bar, &TRVTransportBar::setSpeed);
    connect(info, &TRVPlayInfo::isPlayingChanged, bar, &TRVTransportBar::setPlaying);
    bar->setVolume(info->volume());
    connect(info, &TRVPlayInfo::volumeChanged, bar, &TRVTransportBar::setVolume);
    connect(bar, &TRVTransportBar::volumeMoved, controller, &TRVPlaybackController::volumeSliderMoved);
    connect(bar, &TRVTransportBar::positionMoved, controller, &TRVPlaybackController::positionSliderChanged);
    connect(bar, &TRVTransportBar::positionPressed, controller,
        [controller] { controller->setSliderHeld(true); });
    // Same order as for the full-screen slider: first the hold ends, then the seek is made.
    connect(bar, &TRVTransportBar::positionReleased, controller, [controller](int value) {
        controller->setSliderHeld(false);
        controller->videoPositionSliderMoved(value);
    });
}

void TRVPlaybackBinder::bindLoading()
{
    RQProgressIndicator *indicator = m_views.progressIndicator;
    if (!indicator)
        return;
    connect(
        m_controller, &TRVPlaybackController::loadingShownChanged, indicator, [this, indicator](bool shown) {
            indicator->setIndeterminate(shown);
            // Back to the minimum, so that a new load does not begin with the progress of the last
            // one.
            indicator->setDoubleValue(indicator->nominalMinimum());
            if (shown) {
                // No layout places the indicator, so it gets its geometry before it becomes
                // visible.
                placeLoadingIndicator();
                indicator->raise();
            }
            indicator->setVisible(shown);
        });
    connect(
        m_controller, &TRVPlaybackController::progressChanged, indicator, [this, indicator](double progress) {
            if (m_controller->loadingShown())
                indicator->setDoubleValue(progress);
        });
}

void TRVPlaybackBinder::bindWindow()
{
    // The scale follows the video area itself: the window's own resize comes before its layout
    // has given the area its new size (leaving full screen would keep the full-screen scale).
    if (QWidget *area = m_views.videoContainerView) {
        area->installEventFilter(this);
        m_controller->setVideoAreaHeight(area->height());
    }
    CustomWindow *window = m_views.window;
    if (!window)
        return;
    // toggleFullScreen() asks for the opposite of the state stored here, so the controller must
    // know the present one before the first change is reported.
    m_controller->setFullScreen(window->isFullScreen());
    connect(window, &CustomWindow::isFullScreenChanged, m_controller, &TRVPlaybackController::setFullScreen);
    connect(m_controller, &TRVPlaybackController::sizeStepRequested, window,
        [this](qint64 step) { applySizeStep(step); });
    // The controller only asks. Its own state changes when the window reports isFullScreenChanged,
    // however full screen was entered or left.
    connect(m_controller, &TRVPlaybackController::fullScreenRequested, window, [window](bool fullScreen) {
        if (fullScreen)
            window->enterFullscreen();
        else
            window->leaveFullscreen();
    });
}

void TRVPlaybackBinder::bindTelemetryDisplay()
{
    TRVTelemetryDisplay *display = m_views.telemetryDisplay;
    if (!display)
        return;
    connect(m_controller, &TRVPlaybackController::loadBegan, this, [display] { display->beginLoad(); });
    // The store stays the controller's, which lets go of it when the next one is handed over.
    connect(m_controller, &TRVPlaybackController::telemetryHandedOver, this,
        [display](const TRVBlackBoxData *store) { display->handOver(store); });
    connect(m_controller->playInfo(), &TRVPlayInfo::positionChanged, this,
        [display](double position) { display->updateByPlayPosition(position); });
    connect(m_controller, &TRVPlaybackController::controlsReset, this, [display] { display->resetFields(); });
}

bool TRVPlaybackBinder::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and goes on to the area as usual.
    if (watched == m_views.videoContainerView && event->type() == QEvent::Resize) {
        m_controller->setVideoAreaHeight(m_views.videoContainerView->height());
        placeLoadingIndicator();
    }
    return QObject::eventFilter(watched, event);
}

// Centred horizontally over the head box (the whole window's width, not only the video's), and
// vertically in the video area; in full screen, where the head box is hidden, over the video.
void TRVPlaybackBinder::placeLoadingIndicator()
{
    RQProgressIndicator *indicator = m_views.progressIndicator;
    QWidget *area = indicator ? indicator->parentWidget() : nullptr;
    if (!area)
        return;
    const QSize size = indicator->sizeHint().expandedTo(indicator->minimumSize());
    indicator->setGeometry((area->width() - size.width()) / 2, (area->height() - size.height()) / 2,
        size.width(), size.height());
    if (m_views.headBox && m_views.headBox->isVisible())
        centerViewHorizontally(indicator, m_views.headBox);
}

// Works on plain rectangles and changes nothing; applySizeStep() carries out the result.
TRVPlaybackBinder::SizeStep TRVPlaybackBinder::sizeStep(
    const QRect &frame, bool fullScreen, const QRect &screen, const QRect &available, qint64 step)
{
    const QSize min = TRVPlaybackController::minWindowSize();
    // If the smallest window were 800 x 500, one step would be 160 x 100, whatever the present
    // size: steps add up evenly and do not compound.
    QSize size(frame.width() + int(std::lround(min.width() * kSizeStepFraction * double(step))),
        frame.height() + int(std::lround(min.height() * kSizeStepFraction * double(step))));
    if (step > 0) {
        if (fullScreen)
            return {};
        // On a screen 1080 high a window may grow to a height of 980; at 981 the step enters full
        // screen instead. With no valid screen this test is left out.
        if (screen.isValid()
            && (size.width() > screen.width() || size.height() > screen.height() - kScreenHeightReserve))
            return { SizeStep::EnterFullScreen, {} };
    } else if (fullScreen) {
        // A step of 0 comes here too, and the controller requests one with each recording it hands
        // over.
        return { SizeStep::LeaveFullScreen, {} };
    }
    // One side below the minimum resets both: with 800 x 500 as the smallest size, a step down
    // from 850 x 900 gives 690 x 800 and so ends at 800 x 500.
    if (size.width() < min.width() || size.height() < min.height())
        size = min;
    // QRect::bottom() is top + height - 1, hence the + 1. A frame with top 300 and height 500 ends
    // at 800; grown to a height of 600 it starts at 200 and still ends at 800.
    QRect target(QPoint(frame.left(), frame.bottom() + 1 - size.height()), size);
    // Moving the top keeps the size, so here the lower edge gives way and goes down.
    if (available.isValid() && target.top() < available.top())
        target.moveTop(available.top());
    // Reached, for example, by a step down at the smallest size.
    if (target == frame)
        return {};
    return { SizeStep::Resize, target };
}

void TRVPlaybackBinder::applySizeStep(qint64 step)
{
    // Not null here: bindWindow() connects this step only when there is a window.
    CustomWindow *window = m_views.window;
    QScreen *screen = window->screen();
    // Full screen is judged by the whole screen, the upper limit by its free area. Without a
    // screen both rectangles are invalid, which turns both limits off.
    const SizeStep result = sizeStep(window->contentFrame(), window->isFullScreen(),
        screen ? screen->geometry() : QRect(), screen ? screen->availableGeometry() : QRect(), step);
    switch (result.action) {
    case SizeStep::EnterFullScreen:
        window->enterFullscreen();
        break;
    case SizeStep::LeaveFullScreen:
        window->leaveFullscreen();
        break;
    case SizeStep::Resize:
        window->setContentFrame(result.frame);
        break;
    case SizeStep::None:
        break;
    }
}
