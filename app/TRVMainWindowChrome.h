#pragma once

#include <QObject>

namespace Ui {
class TRVAppDelegate;
}
class CustomWindow;
class QWebEngineView;
class TRVFullScreenControls;
class TRVMapPage;

// The main window's face: its images and captions, the list's columns, the layout of the normal
// and the full-screen window, and which of the list and the map the right column shows (the map's
// web view made when the map is first shown).
class TRVMainWindowChrome : public QObject
{
    Q_OBJECT
public:
    enum SideView { ListView = 0, MapView = 1 };

    // The views of ui, the window, the map page and the full-screen controls must outlive this.
    TRVMainWindowChrome(Ui::TRVAppDelegate &ui, CustomWindow *window, TRVMapPage *mapPage,
        TRVFullScreenControls *fullScreenControls, QObject *parent = nullptr);

    SideView sideView() const { return m_sideView; }
    // Null before the map is first shown.
    QWebEngineView *mapWebView() const { return m_mapWebView; }

public slots:
    void showSideView(TRVMainWindowChrome::SideView view);
    // The side buttons' images by the side view, and the right column to match.
    void updateSideViewButton();
    void layoutWindow();
    // The drive's summary under the map, wrapped between its parts only.
    void showDriveSummary(const QString &summary);

private:
    void paintImages();
    void setFieldCaptions();
    void setListColumns();
    void layoutMapContainer();
    void createMapWebView();

    Ui::TRVAppDelegate &m_ui;
    CustomWindow *m_window;
    TRVMapPage *m_mapPage;
    TRVFullScreenControls *m_fullScreenControls;
    QWebEngineView *m_mapWebView = nullptr; // in mapContainerTopView once the map has been shown
    SideView m_sideView = ListView;
};
