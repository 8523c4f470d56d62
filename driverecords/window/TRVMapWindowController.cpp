/*
 * Wraps the map page in a window: construction picks the page for the language and starts loading
 * it, and each position is then passed to that page as a script.
 */
#include "TRVMapWindowController.h"

#include "TRVLog.h"
#include "TRVMapPage.h"
#include "TRVTexts.h"
#include "ui_TRVMapWindowController.h"

#include <QSettings>

TRVMapWindowController::TRVMapWindowController(const QString &language, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_ui(std::make_unique<Ui::TRVMapWindowController>())
{
    m_ui->setupUi(this);
    setWindowTitle(trText("setting.flashdata.map_title"));
    // The page needs the web view made by setupUi(), and windowDidLoad() needs the page, so these
    // steps keep this order.
    m_mapPage = new TRVMapPage(m_ui->mapWebView, this);
    windowDidLoad(language);
}

TRVMapWindowController::~TRVMapWindowController() = default;

QString TRVMapWindowController::storedInterfaceLanguage()
{
    // The first entry of the stored list wins; a missing key reads as an empty list.
    const QStringList languages = QSettings().value(QStringLiteral("AppleLanguages")).toStringList();
    return languages.isEmpty() ? QStringLiteral("en") : languages.first();
}

void TRVMapWindowController::windowDidLoad(const QString &language)
{
    const QRect frame = frameGeometry();
    TRVLog() << QStringLiteral("map window frame={{%1, %2}, {%3, %4}}")
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height());
    m_mapPage->loadPage(TRVMapPage::pageNameForLanguage(language));
}

// A frame at x 100 with width 800 puts the left edge at 900; QRect::right() would give 899.
void TRVMapWindowController::moveWindowRightBy(const QRect &frame)
{
    // Qt's y grows downwards, so "top edges level" is simply the same top.
    move(frame.x() + (frame.isEmpty() ? 0 : frame.width()), frame.y());
}

void TRVMapWindowController::updateMapLat(double latitude, double longitude)
{
    // The script builder takes longitude first, the reverse of this method's parameters. Both are
    // doubles, so a swap would compile unnoticed.
    m_mapPage->evaluateScript(TRVMapPage::markerPositionScript(longitude, latitude));
}
