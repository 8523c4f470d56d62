#include "AppStyle.h"
#include "InterfaceLanguage.h"
#include "NativePath.h"
#include "TRVAppDelegate.h"
#include "TRVLog.h"
#include "TRVMediaList.h"
#include "TRVMediaListModel.h"
#include "TRVTexts.h"
#include "WebViewGraphics.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdlib>
#include <sys/stat.h>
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

// The path with links and "." / ".." resolved, by its own bytes; empty when it does not exist.
QString canonicalPath(const QString &path)
{
    char *resolved = ::realpath(nativePath(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString canonical = pathFromNative(resolved);
    std::free(resolved);
    return canonical;
}

// A folder opens as it is. A recording (the desktop's "Open With" on an MP4) opens its folder and
// plays once the list shows it.
void openStartPath(TRVAppDelegate &delegate, const QString &path)
{
    struct stat info;
    if (::stat(nativePath(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        delegate.openMediaDirectory(path);
        return;
    }
    const QString file = canonicalPath(path);
    QObject::connect(
        &delegate, &TRVAppDelegate::mediaListReloaded, &delegate,
        [&delegate, file] {
            const QVector<TRVMediaPtr> medias = delegate.mediaList()->medias();
            for (qsizetype row = 0; row < medias.size(); ++row) {
                if (canonicalPath(medias.at(row)->path()) == file) {
                    delegate.changeAndPlay(delegate.mediaListModel()->index(int(row), 0));
                    return;
                }
            }
        },
        Qt::SingleShotConnection);
    delegate.openMediaDirectory(QFileInfo(path).absolutePath());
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
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Torva Viewer"));
    const QString language = textsLanguage(interfaceLanguage(), preferredLanguages());
    installTexts(language);
    installQtTexts(app, language);
    applyApplicationStyle(app);

    TRVAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    // argv rather than arguments(): a name that is not valid UTF-8 keeps its bytes.
    if (argc > 1)
        openStartPath(delegate, pathFromNative(argv[1]));
    return app.exec();
}
