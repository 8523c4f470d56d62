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
// tile address of the settings, and sends it the script calls. Calls made before the page has
// finished loading wait and run, in order, once it has.
class TRVMapPage : public QObject, public TRVMapScriptSink
{
    Q_OBJECT

public:
    struct TrackPoint
    {
        double latitude = 0.0;  // decimal degrees, north positive
        double longitude = 0.0; // decimal degrees, east positive
        double speed = 0.0;     // km/h, for the colour of the line
    };

    // Identifies us to the tile servers (their usage policies ask for it).
    static const char kUserAgent[];

    explicit TRVMapPage(QWebEngineView *view, QObject *parent = nullptr);

    // "map2" for Korean, "map2_eng" otherwise.
    static QString pageNameForLanguage(const QString &language);
    // The tile address setting, or the OpenStreetMap tiles when it is missing or no http(s) address.
    static QString tileUrlFromSettings();

    // Loads the page once; the tile address goes to the page when it has loaded.
    void loadPage(const QString &name);
    bool isReady() const { return m_ready; }

    void evaluateScript(const QString &script) override;

    // Texts of the page's script calls.
    static QString setLatLagScript(double longitude, double latitude);
    static QString debugScript(const QString &text);
    // Shows text (for the user, already translated) in the page's status line.
    static QString statusScript(const QString &text);
    static QString trackScript(const std::vector<TrackPoint> &track);
    static QString tileUrlScript(const QString &url);
    // A single-quoted script string literal holding the text as it is.
    static QString scriptString(const QString &text);

signals:
    // The page has finished loading (ok false: it failed to load).
    void pageLoaded(bool ok);

private:
    void onLoadFinished(bool ok);

    QPointer<QWebEngineView> m_view;
    QString m_tileUrl;
    QStringList m_pending;
    bool m_ready = false;
};
