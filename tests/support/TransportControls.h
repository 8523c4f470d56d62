/*
 * Looks up a transport bar's child widgets by object name and hands them back as one struct of
 * plain pointers. transportOf() searches recursively below the given widget, so the controls may
 * sit in nested containers. The pointers are borrowed from the widget tree and are valid only
 * while those widgets live.
 */
#pragma once

#include "ZNImageButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QWidget>

namespace testsupport {

// The transport bar's controls by their names, as a user finds them on screen.
struct TransportControls
{
    QLabel *elapsedTimeLabel = nullptr;
    QLabel *remainingTimeLabel = nullptr;
    QSlider *videoPositionSlider = nullptr;
    QSlider *volumeSlider = nullptr;
    ZNImageButton *playButton = nullptr;
    ZNImageButton *fullScreenButton = nullptr;
    QAbstractButton *speedTextButton = nullptr;
    QAbstractButton *sizeTextButton = nullptr;
    QAbstractButton *swapButton = nullptr;
};

inline TransportControls transportOf(const QWidget *bar)
{
    TransportControls controls;
    // findChild matches name and type together and gives null when either differs, so a renamed or
    // retyped control shows up as a null member.
    controls.elapsedTimeLabel = bar->findChild<QLabel *>(QStringLiteral("elapsedTimeLabel"));
    controls.remainingTimeLabel = bar->findChild<QLabel *>(QStringLiteral("remainingTimeLabel"));
    controls.videoPositionSlider = bar->findChild<QSlider *>(QStringLiteral("videoPositionSlider"));
    controls.volumeSlider = bar->findChild<QSlider *>(QStringLiteral("volumeSlider"));
    controls.playButton = bar->findChild<ZNImageButton *>(QStringLiteral("playButton"));
    controls.fullScreenButton = bar->findChild<ZNImageButton *>(QStringLiteral("fullScreenButton"));
    controls.speedTextButton = bar->findChild<QAbstractButton *>(QStringLiteral("speedTextButton"));
    controls.sizeTextButton = bar->findChild<QAbstractButton *>(QStringLiteral("sizeTextButton"));
    controls.swapButton = bar->findChild<QAbstractButton *>(QStringLiteral("swapButton"));
    return controls;
}

} // namespace testsupport
