#pragma once

#include "CustomWindow.h"
#include "GraphView.h"
#include "TRVMediaListView.h"
#include "TRVTransportBar.h"
#include "ZNImageButton.h"
#include "ZNThreePartImageView.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

// One of the main window's views by its name, or (no name) the only one of its class.
template <typename T = QWidget> T *mainWindowView(const QWidget *window, const char *name = nullptr)
{
    T *view = name ? window->findChild<T *>(QLatin1String(name)) : window->findChild<T *>();
    EXPECT_TRUE(view) << (name ? name : "unnamed view");
    return view;
}

// A part the main window's controller made and owns, by its class.
template <typename T> T *mainWindowPart(const QObject *controller)
{
    T *part = controller->findChild<T *>();
    EXPECT_TRUE(part);
    return part;
}

// The main window's named views, found by their names in the window as the user's tools find
// them, so the tests need no generated form of the window. Header only: for tests that link the
// application.
struct MainWindowViews
{
    explicit MainWindowViews(const QWidget *window)
        : m_window(window)
    { }

    template <typename T = QWidget> T *find(const char *name) const
    {
        T *view = m_window->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(view) << name;
        return view;
    }

    const QWidget *m_window;
    QWidget *bodyBox = find("bodyBox");
    QWidget *bodyLeftBox = find("bodyLeftBox");
    QWidget *bodyRightBox = find("bodyRightBox");
    QWidget *gsensorBox = find("gsensorBox");
    QWidget *headBox = find("headBox");
    QWidget *mapContainerView = find("mapContainerView");
    QWidget *mapContainerTopView = find("mapContainerTopView");
    QWidget *sideButtonBox = find("sideButtonBox");
    QWidget *videoBox = find("videoBox");
    QWidget *videoContainerView = find("videoContainerView");
    QWidget *progressIndicator = find("progressIndicator");
    QSlider *videoPositionSliderForFullScreen = find<QSlider>("videoPositionSliderForFullScreen");
    GraphView *graphView = find<GraphView>("graphView");
    TRVTransportBar *mediaControlBox = find<TRVTransportBar>("mediaControlBox");
    ZNThreePartImageView *mediaControlBoxForFullScreen
        = find<ZNThreePartImageView>("mediaControlBoxForFullScreen");
    TRVMediaListView *mediaListTableView = find<TRVMediaListView>("mediaListTableView");
    QToolButton *menuButton = find<QToolButton>("menuButton");
    QToolButton *recordButtonImageView = find<QToolButton>("recordButtonImageView");
    QToolButton *informationButtonImageView = find<QToolButton>("informationButtonImageView");
    QLabel *speedLabel = find<QLabel>("speedLabel");
    QLabel *driveSummaryField = find<QLabel>("driveSummaryField");
    QLabel *speedField = find<QLabel>("speedField");
    QLabel *latitudeField = find<QLabel>("latitudeField");
    ZNImageButton *clockButton = find<ZNImageButton>("clockButton");
    ZNImageButton *settingButton = find<ZNImageButton>("settingButton");
};
