#pragma once

#include "TRVMapScriptSink.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QWebEngineView;

// Resource path of a map page by base name ("map2_eng"), extension "htm".
QString mapPagePath(const QString &name);

// The map page ("map2_eng.htm" / "map2.htm") in a web view: loads it from the resources with the
// tile address of the settings, and sends it the script calls. The view may come later than the
// page's first calls (the main window makes it when the map is first shown): the page loads once
// it has a view, and calls made before the page has finished loading wait and run, in order.
class TRVMapPage : public QObject, public TRVMapScriptSink
{
    Q_OBJECT

public:
    struct TrackPoint
    {
        double latitude = 0.0; // decimal degrees, north positive
        double longitude = 0.0; // decimal degrees, east positive
        double speed = 0.0; // km/h, for the colour of the line
    };

    // Identifies us to the tile servers (their usage policies ask for it).
    static const char kUserAgent[];

    explicit TRVMapPage(QWebEngineView *view, QObject *parent = nullptr);

    // Gives a page made without a view its view; a page asked for before is loaded into it now.
    void setView(QWebEngineView *view);
    QWebEngineView *view() const;

    // "map2" for Korean, "map2_eng" otherwise.
    static QString pageNameForLanguage(const QString &language);
    // The tile address setting, or the OpenStreetMap tiles when it is missing or no http(s) address.
    static QString tileUrlFromSettings();

    // Loads the page (when there is a view, else as soon as there is one); the tile address goes to
    // the page when it has loaded.
    void loadPage(const QString &name);
    bool isReady() const { return m_ready; }

    void evaluateScript(const QString &script) override;

    // Texts of the page's script calls.
    static QString markerPositionScript(double longitude, double latitude);
    static QString debugScript(const QString &text);
    // Shows text (for the user, already translated) in the page's status line.
    static QString statusScript(const QString &text);
    static QString trackScript(const std::vector<TrackPoint> &track);
    // The drive's other recordings by list row, drawn muted behind the current one.
    struct DrivePart
    {
        qint64 row = -1;
        std::vector<TrackPoint> points;
    };
    static QString driveScript(const std::vector<DrivePart> &parts);
    static QString tileUrlScript(const QString &url);
    // A single-quoted script string literal holding the text as it is.
    static QString scriptString(const QString &text);

signals:
    // The page has finished loading (ok false: it failed to load).
    void pageLoaded(bool ok);
    // A click on another recording of the drive: its row and the fraction of it under the pointer.
    void drivePartPicked(qint64 row, double fraction);

private:
    void onLoadFinished(bool ok);
    void onTitleChanged(const QString &title);
    void startLoad();
    void queue(const QString &script);

    QPointer<QWebEngineView> m_view;
    QString m_pageName; // asked for, loaded once there is a view
    QString m_tileUrl;
    QStringList m_pending;
    bool m_ready = false;
};
