#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class CustomWindow;
class QAbstractButton;
class QLabel;
class QSlider;
class QWidget;
class RQProgressIndicator;
class TRVPlaybackController;
class TRVTelemetryDisplay;
class ZNImageButton;
class ZNVideoBackgroundImageView;

// Drives the main window's transport widgets from a TRVPlaybackController and passes the user's
// slider moves back: the play button's image, the speed and size texts, both position sliders,
// the volume slider, the loading indicator, the video view, the window's size steps and full
// screen, and the telemetry display.
class TRVPlaybackBinder : public QObject
{
    Q_OBJECT
public:
    // Views of the main window; not owned. Any may be null.
    struct Views
    {
        CustomWindow *window = nullptr;
        QWidget *videoContainerView = nullptr;
        QWidget *video1View = nullptr;
        ZNVideoBackgroundImageView *player1BackgroundView = nullptr;
        QAbstractButton *speedTextButton = nullptr;
        QAbstractButton *sizeTextButton = nullptr;
        ZNImageButton *playButton = nullptr;
        QSlider *videoPositionSlider = nullptr; // 0..kSliderSteps
        QSlider *videoPositionSliderForFullScreen = nullptr;
        QSlider *volumeSlider = nullptr; // 0..200
        QLabel *elapsedTimeLabel = nullptr;   // left of the position slider
        QLabel *remainingTimeLabel = nullptr; // right of it
        RQProgressIndicator *progressIndicator = nullptr; // placed by the binder, in no layout
        QWidget *headBox = nullptr;                       // the loading indicator is centred over it
        TRVTelemetryDisplay *telemetryDisplay = nullptr;
    };

    // What one size step does to a window.
    struct SizeStep
    {
        enum Action { None, EnterFullScreen, LeaveFullScreen, Resize } action = None;
        QRect frame; // for Resize
    };
    // The step of `step` size steps for a window at `frame` (full screen or not) on a screen of
    // `screen` with the free area `available`: 20 % of the smallest window size per step; a step
    // up that no longer fits enters full screen, a step down in full screen leaves it. The lower
    // left corner stays; the window never goes above the free area's top.
    static SizeStep sizeStep(
        const QRect &frame, bool fullScreen, const QRect &screen, const QRect &available, qint64 step);

    // The controller and the views must outlive the binder (make it the controller's child).
    TRVPlaybackBinder(TRVPlaybackController *controller, const Views &views, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindPositionSlider(QSlider *slider);
    void placeLoadingIndicator();
    void bindVolumeSlider();
    void bindPlayInfo();
    void bindLoading();
    void bindWindow();
    void bindTelemetryDisplay();
    void bindTimeLabels();
    void showTimes();
    void showSliderValue(int value);
    void applySizeStep(qint64 step);

    TRVPlaybackController *m_controller;
    Views m_views;
};
