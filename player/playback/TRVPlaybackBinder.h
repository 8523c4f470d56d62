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
class TRVTransportBar;
class ZNImageButton;
class ZNVideoBackgroundImageView;

// Drives the main window's views from a TRVPlaybackController and its play state, and passes the
// user's requests back: the transport bar, the full-screen position slider, the loading
// indicator, the video view, the window's size steps and full screen, and the telemetry display.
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
        TRVTransportBar *transportBar = nullptr;
        QSlider *videoPositionSliderForFullScreen = nullptr; // 0..kSliderSteps
        RQProgressIndicator *progressIndicator = nullptr; // placed by the binder, in no layout
        QWidget *headBox = nullptr; // the loading indicator is centred over it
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
    void bindTransportBar();
    void bindPositionSlider(QSlider *slider);
    void placeLoadingIndicator();
    void bindLoading();
    void bindWindow();
    void bindTelemetryDisplay();
    void showSliderValue(int value);
    void applySizeStep(qint64 step);

    TRVPlaybackController *m_controller;
    Views m_views;
};
