#include "ComposeModule.h"
#include "ToolCommands.h"

#include "TRVTexts.h"

#include <QGuiApplication>

int runComposeCommand(const QStringList &args);

extern "C" Q_DECL_EXPORT int torvaToolComposeMain(int *argc, char **argv)
{
    // Captions are drawn into pictures only: no display is needed or used.
    QStringList args = toolArguments(*argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the program's name: Qt takes options such as -style out of the words it is given.
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
    QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    installTexts(QStringLiteral("en"));
    if (!args.isEmpty())
        args.removeFirst(); // "compose"
    return toolFinish(runComposeCommand(args));
}
