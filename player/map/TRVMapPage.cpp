/*
 * Drives a web page that draws the map, by running script calls in it and reading clicks back from
 * its title. loadPage() notes the page name and startLoad() runs as soon as there is also a view,
 * whichever comes first. Until onLoadFinished() reports success, evaluateScript() puts calls in
 * m_pending; then the tile address is sent, the queue runs in order, and later calls go straight
 * to the page. The static methods build the call texts, with scriptString() quoting free text.
 */
#include "TRVMapPage.h"

#include "MapSettingsKeys.h"
#include "TRVLog.h"
#include "TRVTexts.h"
#include "WebViewGraphics.h"

#include <QSettings>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// Calls queued before the page has loaded. A page whose view is made late can see hours of
// playback first; beyond this many calls the oldest marker moves go (the latest position, the
// track, the tile address and the debug lines stay, in their order).
constexpr int kMaxPending = 4096;

// Must match the start of the text that markerPositionScript() builds, or queue() no longer
// recognises the moves it may drop.
bool isMarkerMove(const QString &script)
{
    return script.startsWith(QLatin1String("setLatLag("));
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text); // tolerant: the {z}/{x}/{y} placeholders are no URL characters
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

} // namespace

const char TRVMapPage::kUserAgent[] = "TorvaViewer/0.1 (+dash camera companion)";

TRVMapPage::TRVMapPage(QWebEngineView *view, QObject *parent)
    : QObject(parent)
{
    setView(view);
}

void TRVMapPage::setView(QWebEngineView *view)
{
    // The first view stays: a further call is ignored as long as that view exists.
    if (m_view || !view)
        return;
    prepareWebViewGraphics(); // before the view makes its first Qt Quick window
    m_view = view;
    // A dropped file or the menu's Back/Reload would replace the page and lose marker and track.
    m_view->setAcceptDrops(false);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    // Connected before startLoad(), so the end of the load cannot be missed.
    connect(m_view.data(), &QWebEngineView::loadFinished, this, &TRVMapPage::onLoadFinished);
    connect(m_view.data(), &QWebEngineView::titleChanged, this, &TRVMapPage::onTitleChanged);
    // A name is present if loadPage() was called before there was a view.
    if (!m_pageName.isEmpty())
        startLoad();
}

QWebEngineView *TRVMapPage::view() const
{
    return m_view.data();
}

// The page reports a click on the drive as "trv-pick:row:fraction:serial" in its title.
void TRVMapPage::onTitleChanged(const QString &title)
{
    const QStringList fields = title.split(QLatin1Char(':'));
    // "trv-pick:12:0.25:7" gives row 12 and fraction 0.25. Ordinary page titles fail this test.
    // The serial is not read; a new one makes the title differ, so that a second click on the same
    // spot is signalled too.
    if (fields.size() != 4 || fields.at(0) != QLatin1String("trv-pick"))
        return;
    bool rowOk = false, fractionOk = false;
    const qint64 row = fields.at(1).toLongLong(&rowOk);
    const double fraction = fields.at(2).toDouble(&fractionOk);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!rowOk || !fractionOk || row < 0 || !(fraction >= 0.0 && fraction <= 1.0))
        return;
    emit drivePartPicked(row, fraction);
}

QString TRVMapPage::pageNameForLanguage(const QString &language)
{
    return language == QLatin1String("ko") ? QStringLiteral("map2") : QStringLiteral("map2_eng");
}

QString TRVMapPage::tileUrlFromSettings()
{
    const QString url = QSettings().value(QLatin1String(MapSettingsKeys::MapTileUrl)).toString().trimmed();
    if (isWebAddress(url))
        return url;
    // A missing setting is normal and falls back silently; a warning is logged for an unusable
    // one.
    if (!url.isEmpty())
        TRVWarn() << "map tile address is not a web address, using the default:" << url;
    return QLatin1String(MapSettingsKeys::DefaultMapTileUrl);
}

void TRVMapPage::loadPage(const QString &name)
{
    m_pageName = name;
    // Cleared before the load starts, so calls made while a page is being replaced wait for the
    // new one.
    m_ready = false;
    if (m_view)
        startLoad();
}

// Needs both a view and a page name; both callers check this. The tile setting is read again here,
// so a change takes effect with the next load.
void TRVMapPage::startLoad()
{
    const QString name = m_pageName;
    m_tileUrl = tileUrlFromSettings();
    // Set before load(), so that the page's first requests already carry it.
    m_view->page()->profile()->setHttpUserAgent(QLatin1String(kUserAgent));
    // The resource path starts with a colon, so "map2" becomes "qrc:/pages/map2.htm".
    m_view->load(QUrl(QStringLiteral("qrc") + mapPagePath(name)));
}

void TRVMapPage::onLoadFinished(bool ok)
{
    if (!ok) {
        TRVWarn() << "map page failed to load";
        // m_ready stays false and the queue is kept, so the waiting calls run after a later
        // successful load.
        emit pageLoaded(false);
        return;
    }
    m_ready = true;
    // Goes ahead of the queued calls, so the page knows its tiles before it gets a track or
    // marker.
    if (!m_tileUrl.isEmpty())
        m_view->page()->runJavaScript(tileUrlScript(m_tileUrl));
    // Empties the member before running the calls, so a later load does not repeat them.
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString &script : pending)
        m_view->page()->runJavaScript(script);
    emit pageLoaded(true);
}

void TRVMapPage::evaluateScript(const QString &script)
{
    // The view is held by a QPointer and reads as null once it has been deleted, so calls are then
    // queued instead of reaching a dead object.
    if (!m_view || !m_ready) {
        queue(script);
        return;
    }
    m_view->page()->runJavaScript(script);
}

void TRVMapPage::queue(const QString &script)
{
    if (m_pending.size() >= kMaxPending) {
        const auto oldestMove = std::find_if(m_pending.begin(), m_pending.end(), isMarkerMove);
        // If no marker move is waiting, the oldest call of whatever kind goes. One leaves before
        // one is added, so the queue stays within kMaxPending.
        m_pending.erase(oldestMove != m_pending.end() ? oldestMove : m_pending.begin());
    }
    m_pending.append(script);
}

QString TRVMapPage::markerPositionScript(double longitude, double latitude)
{
    // Longitude comes first, despite the name of the call; trackScript() puts latitude first.
    return QString::asprintf("setLatLag('%lf','%lf')", longitude, latitude);
}

QString TRVMapPage::debugScript(const QString &text)
{
    return QStringLiteral("TRVDebug(%1)").arg(scriptString(text));
}

QString TRVMapPage::statusScript(const QString &text)
{
    return QStringLiteral("trvSetStatus(%1)").arg(scriptString(text));
}

QString TRVMapPage::tileUrlScript(const QString &url)
{
    return QStringLiteral("trvSetTileUrl(%1)").arg(scriptString(url));
}

QString TRVMapPage::trackScript(const std::vector<TrackPoint> &track)
{
    // to_chars: fast, and independent of the process locale (no decimal commas).
    QByteArray script;
    // An estimate per point: "[37.585000,127.016667,45.0]" and its comma take 28 characters.
    script.reserve(qsizetype(track.size()) * 32 + 16);
    script += "trvSetTrack([";
    char number[64];
    const auto append = [&](double value, int decimals) {
        const std::to_chars_result end
            = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
        script.append(number, qsizetype(end.ptr - number));
    };
    bool first = true;
    for (const TrackPoint &point : track) {
        // A NaN or infinity would be written as a word that is no script number and would spoil
        // the whole call, so the point is left out.
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude) || !std::isfinite(point.speed))
            continue;
        // The comma depends on what has been written, not on the index, because leading points may
        // have been skipped.
        script += first ? "[" : ",[";
        first = false;
        append(point.latitude, 6);
        script += ',';
        append(point.longitude, 6);
        script += ',';
        append(point.speed, 1);
        script += ']';
    }
    script += "])";
    return QString::fromLatin1(script);
}

QString TRVMapPage::driveScript(const std::vector<DrivePart> &parts)
{
    QString script = QStringLiteral("trvSetDrive([");
    bool first = true;
    for (const DrivePart &part : parts) {
        QString points = trackScript(part.points); // "trvSetTrack([...])"
        // Cuts the 12 characters of "trvSetTrack(" and the closing parenthesis. An empty track,
        // "trvSetTrack([])", leaves "[]". The numbers must follow any change to the call name in
        // trackScript().
        points = points.mid(12, points.size() - 13);
        if (!first)
            script += QLatin1Char(',');
        first = false;
        script += QStringLiteral("{row:%1,points:%2}").arg(part.row).arg(points);
    }
    script += QStringLiteral("])");
    return script;
}

QString TRVMapPage::scriptString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    // A single pass, so the backslashes added here are not escaped again: it's becomes 'it\'s'.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QString::asprintf("\\u%04x", unsigned(c.unicode()));
            else
                out += c;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString mapPagePath(const QString &name)
{
    return QStringLiteral(":/pages/") + name + QStringLiteral(".htm");
}
