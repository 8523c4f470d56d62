#include "AppStyle.h"
#include "TRVAppDelegate.h"
#include "TRVTexts.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    // The web view's sandbox cannot run as root; ordinary users keep it.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
    QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    QApplication app(argc, argv);
    installTexts(QStringLiteral("en"));
    applyApplicationStyle(app);

    TRVAppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        delegate.openMediaDirectory(arguments.at(1));
    return app.exec();
}
