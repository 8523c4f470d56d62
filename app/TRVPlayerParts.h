#pragma once

#include <QString>

#include <memory>

namespace Ui {
class TRVAppDelegate;
}
class CustomWindow;
class TRVCupsPrintService;
class TRVDriveController;
class TRVFrameCapture;
class TRVInsetPlayback;
class TRVInsetView;
class TRVMediaList;
class TRVMediaPlayer;
class TRVPlaybackController;
class TRVTelemetryDisplay;
class TRVVideoView;

// The main window's players and all that holds them, built together over the window's views and
// released together. Members go in reverse order: what holds a player, then the views drawing
// their pictures, then the players.
class TRVPlayerParts
{
public:
    // The views of ui and the library must outlive the parts; telemetry shows in display.
    TRVPlayerParts(
        Ui::TRVAppDelegate &ui, CustomWindow *window, TRVMediaList *mediaList, TRVTelemetryDisplay *display);
    ~TRVPlayerParts();
    TRVPlayerParts(const TRVPlayerParts &) = delete;
    TRVPlayerParts &operator=(const TRVPlayerParts &) = delete;

    // Why libVLC could not start; empty when it did.
    QString startError() const { return m_startError; }
    // The scale the picture is drawn at ("1.00x"), empty while none is known.
    QString sizeText() const;

    std::unique_ptr<TRVCupsPrintService> printService;
    std::unique_ptr<TRVMediaPlayer> player; // player1
    std::unique_ptr<TRVMediaPlayer> insetPlayer; // player2, the other camera
    std::unique_ptr<TRVVideoView> video1View; // in videoContainerView
    std::unique_ptr<TRVInsetView> insetView; // in videoContainerView
    std::unique_ptr<TRVPlaybackController> playback;
    std::unique_ptr<TRVInsetPlayback> insetPlayback;
    std::unique_ptr<TRVFrameCapture> frameCapture;
    std::unique_ptr<TRVDriveController> drive; // holds the playback controller

private:
    QString m_startError;
};
