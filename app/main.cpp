#include "AppStyle.h"
#include "InterfaceLanguage.h"
#include "TRVAppDelegate.h"
#include "TRVMediaList.h"
#include "TRVMediaListModel.h"
#include "TRVLog.h"
#include "TRVTexts.h"
#include "WebViewGraphics.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <unistd.h>

namespace {

// Qt's own texts (standard buttons, file dialogs) in the same language, when they are installed.
void installQtTexts(QApplication &app, const QString &language)
{
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load(
            QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
}

// A folder opens as it is. A recording (the desktop's "Open With" on an MP4) opens its folder and
// plays once the list shows it.
void openStartPath(TRVAppDelegate &delegate, const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        delegate.openMediaDirectory(path);
        return;
    }
    const QString file = info.canonicalFilePath();
    QObject::connect(
        &delegate, &TRVAppDelegate::mediaListReloaded, &delegate,
        [&delegate, file] {
            const QVector<TRVMediaPtr> medias = delegate.mediaList()->medias();
            for (qsizetype row = 0; row < medias.size(); ++row) {
                if (QFileInfo(medias.at(row)->path()).canonicalFilePath() == file) {
                    delegate.changeAndPlay(delegate.mediaListModel()->index(int(row), 0));
                    return;
                }
            }
        },
        Qt::SingleShotConnection);
    delegate.openMediaDirectory(info.absolutePath());
}

} // namespace

int main(int argc, char **argv)
{
    // The web view's sandbox cannot run as root; ordinary users keep it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool noOpenGL = prepareGraphicsBeforeApplication();
    if (!noOpenGL)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
    QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    QApplication app(argc, argv);
    endGraphicsEnvironment();
    if (noOpenGL)
        TRVLog() << "no GPU render node: the window and the map draw without OpenGL";
    // Lets the desktop match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.torva.Viewer"));
    const QString language = textsLanguage(interfaceLanguage(), preferredLanguages());
    installTexts(language);
    installQtTexts(app, language);
    applyApplicationStyle(app);

    TRVAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        openStartPath(delegate, arguments.at(1));
    return app.exec();
}
