#include "TRVPlayerParts.h"

#include "CustomWindow.h"
#include "TRVCupsPrintService.h"
#include "TRVDriveController.h"
#include "TRVFrameCapture.h"
#include "TRVInsetPlayback.h"
#include "TRVInsetView.h"
#include "TRVPlayInfo.h"
#include "TRVPlaybackBinder.h"
#include "TRVPlaybackController.h"
#include "TRVVideoView.h"
#include "TRVVlcPlayer.h"
#include "ui_TRVAppDelegate.h"

TRVPlayerParts::TRVPlayerParts(
    Ui::TRVAppDelegate &ui, CustomWindow *window, TRVMediaList *mediaList, TRVTelemetryDisplay *display)
{
    // The video view goes over player1BackgroundView and stays hidden until a recording plays;
    // the loading indicator stays above both.
    video1View.reset(new TRVVideoView(ui.videoContainerView));
    video1View->setObjectName(QStringLiteral("video1View"));
    video1View->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui.videoContainerLayout->addWidget(video1View.get(), 0, 0);
    video1View->hide();
    // Placed by the playback binder (centred over the head box), so no layout moves it back.
    ui.videoContainerLayout->removeWidget(ui.progressIndicator);
    ui.progressIndicator->raise();
    auto owned = std::make_unique<TRVVlcPlayer>(); // starts the shared libVLC instance
    m_startError = owned->startError();
    player = std::move(owned);
    video1View->setPlayer(player.get());

    // Playback state and its transport widgets over the one player; the binder drives the
    // widgets from the controller.
    playback = std::make_unique<TRVPlaybackController>(player.get(), mediaList);
    TRVPlaybackBinder::Views views;
    views.window = window;
    views.videoContainerView = ui.videoContainerView;
    views.video1View = video1View.get();
    views.player1BackgroundView = ui.player1BackgroundView;
    // The size readout is the window's: it tells the scale the picture is drawn at.
    views.transportBar = ui.mediaControlBox;
    views.videoPositionSliderForFullScreen = ui.videoPositionSliderForFullScreen;
    views.progressIndicator = ui.progressIndicator;
    views.headBox = ui.headBox;
    views.telemetryDisplay = display;
    new TRVPlaybackBinder(playback.get(), views, playback.get());

    printService = std::make_unique<TRVCupsPrintService>();
    frameCapture = std::make_unique<TRVFrameCapture>(player.get(), printService.get(), window);

    // The other camera's recording of the moment, muted, in the video area's corner.
    insetPlayer = std::make_unique<TRVVlcPlayer>();
    insetView.reset(new TRVInsetView(ui.videoContainerView));
    insetView->setPlayer(insetPlayer.get());
    insetView->hide();
    insetPlayback = std::make_unique<TRVInsetPlayback>(playback.get(), insetPlayer.get());
    frameCapture->setSecondPlayer(insetPlayer.get());

    // The drive of the loaded recording: the rest of it on the map, its impacts on the sliders,
    // the graph and the list.
    drive = std::make_unique<TRVDriveController>(playback.get());
}

TRVPlayerParts::~TRVPlayerParts() = default;

// The picture keeps its shape inside the video area, so the area's height alone overstates the
// scale wherever the width limits the picture (as at the window's start size).
QString TRVPlayerParts::sizeText() const
{
    if (playback->playInfo()->scale() <= 0.0)
        return {};
    const QSize picture = player->videoSize();
    if (picture.isEmpty())
        return {};
    QRect drawn = video1View->pictureRect();
    if (drawn.isEmpty())
        drawn = QRect(QPoint(), picture.scaled(video1View->size(), Qt::KeepAspectRatio));
    return QString::asprintf("%.2fx", double(drawn.height()) / picture.height());
}
