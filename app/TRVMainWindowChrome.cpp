/*
 * Dresses the main window's generated form and arranges it for its states. The constructor sets
 * images, captions and column widths once. After that two switches decide what is visible: the
 * side view, map or recording list, and the window's full-screen state, which layoutWindow reads
 * afresh each time. Both end in layoutMapContainer, which shows one of the two side panes and
 * makes the web view when the map is first needed.
 */
#include "TRVMainWindowChrome.h"

#include "CustomWindow.h"
#include "ResourceImages.h"
#include "TRVFullScreenControls.h"
#include "TRVMapPage.h"
#include "TRVMediaListModel.h"
#include "TRVMediaListView.h"
#include "TRVTexts.h"
#include "WebViewGraphics.h"
#include "ZNImageButton.h"
#include "ZNThreePartImageView.h"
#include "ZNVideoBackgroundImageView.h"
#include "ui_TRVAppDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QWebEngineView>

namespace {

// Layout sizes of the main window, in points (device-independent pixels).
constexpr int kBodyMargin = 10;
constexpr int kBodyBottomMargin = 8;
constexpr int kFullScreenBottomMargin = 2;
constexpr int kBodyLeftSpacing = 4;

// Column widths of the list; the file column takes the rest.
constexpr int kSaveModeColumnWidth = 72;
// The three fixed columns take 72 + 82 + 64 = 218 points of the list's width.
constexpr int kDateColumnWidth = 82;
constexpr int kTimeColumnWidth = 64;

// The name is kept as a property as well, because it cannot be read back from an icon made of a
// pixmap.
void setButtonImage(QToolButton *button, const QString &name)
{
    button->setIcon(QIcon(imageNamed(name)));
    button->setProperty("imageName", name);
}

// The drive summary wraps only between its parts, and a separator ("·", "–") goes to the line of
// the part after it: spaces inside a part and after a separator do not break.
QString wrapBetweenParts(const QString &summary)
{
    const QChar noBreakSpace(0x00A0);
    const QChar wordJoiner(0x2060); // a dash allows a break after it even before a no-break space
    const auto isSeparator = [](const QString &word) {
        return word == QStringLiteral("\u00B7") || word == QStringLiteral("\u2013");
    };
    // Separators are recognised only as whole words between spaces: a dash inside "10–12" is left
    // as it is. An empty summary gives one empty word and so an empty text.
    const QStringList words = summary.split(QLatin1Char(' '));
    QString text;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // "12 km · 3 stops" keeps one plain space, the one before the dot. It can break into "12
        // km" and "· 3 stops", while the other spaces become no-break ones, with a word joiner
        // after the dot.
        if (i > 0) {
            if (isSeparator(words[i]))
                text += QLatin1Char(' ');
            else if (isSeparator(words[i - 1]))
                text += QString(wordJoiner) + noBreakSpace;
            else
                text += noBreakSpace;
        }
        text += words[i];
    }
    return text;
}

} // namespace

TRVMainWindowChrome::TRVMainWindowChrome(Ui::TRVAppDelegate &ui, CustomWindow *window, TRVMapPage *mapPage,
    TRVFullScreenControls *fullScreenControls, QObject *parent)
    : QObject(parent)
    , m_ui(ui)
    , m_window(window)
    , m_mapPage(mapPage)
    , m_fullScreenControls(fullScreenControls)
{
    paintImages();
    setFieldCaptions();
    setListColumns();
}

void TRVMainWindowChrome::paintImages()
{
    m_ui.ci_no_bg->setPixmap(imageNamed(QStringLiteral("ci_no_bg")));
    m_ui.player1BackgroundView->setBackgroundNineImageName(QStringLiteral("v1"));
    m_ui.player1BackgroundView->setLogoImage(imageNamed(QStringLiteral("v1_front_logo")));
    const QPixmap strip = imageNamed(QStringLiteral("bottom-background"));
    // The same pixmap serves as the left, middle and right part.
    m_ui.mediaControlBoxForFullScreen->setImagesLeft(strip, strip, strip);
    const std::pair<ZNImageButton *, const char *> buttonImages[] = {
        { m_ui.openFolderButton, "icon_folder_n" },
        { m_ui.settingButton, "icon_setting_n" },
        { m_ui.clockButton, "icon_clock_n" },
        { m_ui.closeButton, "icon_close_n" },
    };
    for (const auto &[button, image] : buttonImages)
        button->setImageName(QLatin1String(image));
}

// Captions of the GPS fields under the map.
void TRVMainWindowChrome::setFieldCaptions()
{
    const std::pair<QLabel *, const char *> captions[] = {
        { m_ui.speedLabel, "main.label.speed" },
        { m_ui.longitudeLabel, "main.label.longitude" },
        { m_ui.latitudeLabel, "main.label.latitude" },
        { m_ui.hdopLabel, "main.label.hdop" },
        { m_ui.sateliteLabel, "main.label.satellites" },
    };
    for (const auto &[label, key] : captions)
        label->setText(trText(key));
}

void TRVMainWindowChrome::setListColumns()
{
    TRVMediaListView *table = m_ui.mediaListTableView;
    QHeaderView *header = table->horizontalHeader();
    header->resizeSection(TRVMediaListModel::SaveModeColumn, kSaveModeColumnWidth);
    header->resizeSection(TRVMediaListModel::DateColumn, kDateColumnWidth);
    header->resizeSection(TRVMediaListModel::TimeColumn, kTimeColumnWidth);
    // The file column is narrower than a recording's name; keep its channel and extension visible.
    table->setTextElideMode(Qt::ElideMiddle);
}

// Asking for the view already held changes nothing, so neither the buttons nor the panes are
// refreshed by such a call.
void TRVMainWindowChrome::showSideView(SideView view)
{
    if (view == m_sideView)
        return;
    m_sideView = view;
    updateSideViewButton();
}

// Brings the two buttons and the panes in line with m_sideView. The images are always opposites:
// with the map on show the record button has its _n image and the information button its _p image,
// with the list the other way round.
void TRVMainWindowChrome::updateSideViewButton()
{
    const bool map = m_sideView == MapView;
    setButtonImage(m_ui.recordButtonImageView, map ? QStringLiteral("record_n") : QStringLiteral("record_p"));
    setButtonImage(m_ui.informationButtonImageView,
        map ? QStringLiteral("information_p") : QStringLiteral("information_n"));
    layoutMapContainer();
}

// Makes the web view once, on the first call. Later calls return at once, and switching to the
// list only hides its container, so the same view and page come back with the map.
void TRVMainWindowChrome::createMapWebView()
{
    if (m_mapWebView)
        return;
    // Comes before the view is constructed; keep that order.
    prepareWebViewGraphics();
    m_mapWebView = new QWebEngineView(m_ui.mapContainerTopView);
    m_mapWebView->setObjectName(QStringLiteral("mapWebView"));
    m_ui.mapContainerTopLayout->addWidget(m_mapWebView);
    m_mapPage->setView(m_mapWebView);
}

// Exactly one of the two panes is left visible. The web view is made before its container is
// shown, so a viewer that stays on the list does not create one here.
void TRVMainWindowChrome::layoutMapContainer()
{
    const bool map = m_sideView == MapView;
    if (map)
        createMapWebView();
    m_ui.mapContainerView->setVisible(map);
    m_ui.mediaListScrollView->setVisible(!map);
}

// Normal: head, video with G-sensor and control areas, right column. Full screen: the video and
// the control strip only.
void TRVMainWindowChrome::layoutWindow()
{
    // Taken from the window itself, so this has to run after the window's state has changed, on
    // entering full screen and on leaving it.
    const bool full = m_window->isFullScreen();
    m_ui.headBox->setVisible(!full);
    m_ui.bodyRightBox->setVisible(!full);
    m_ui.bodyLayout->setContentsMargins(full ? QMargins(0, 0, 0, kFullScreenBottomMargin)
                                             : QMargins(kBodyMargin, 0, kBodyMargin, kBodyBottomMargin));
    m_ui.bodyLayout->setSpacing(full ? 0 : kBodyMargin);
    m_ui.gsensorBox->setVisible(!full);
    // Does nothing when the state is unchanged, so laying out again in the same state does not
    // take the bar out of its layout twice.
    m_fullScreenControls->setFullScreen(full);
    m_ui.mediaControlBoxForFullScreen->setVisible(full);
    m_ui.bodyLeftLayout->setSpacing(full ? 0 : kBodyLeftSpacing);
    // In full screen the whole right column is hidden, so its panes are left alone until the
    // window is back to normal.
    if (!full)
        layoutMapContainer();
}

// The field gets the text with its spaces replaced, so it no longer equals the summary passed in.
void TRVMainWindowChrome::showDriveSummary(const QString &summary)
{
    m_ui.driveSummaryField->setText(wrapBetweenParts(summary));
}
