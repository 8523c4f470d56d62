#include "ComposeModule.h"
#include "ToolCommands.h"

#include <QGuiApplication>

#include <functional>
#include <memory>

int runComposeCommand(const QStringList &args, const std::function<void()> &startGui);

extern "C" Q_DECL_EXPORT int torvaToolComposeMain(int *argc, char **argv)
{
    QStringList args = toolArguments(*argc, argv);
    if (!args.isEmpty())
        args.removeFirst(); // "compose"
    // The Gui application only once there is a video to make: help and bad arguments stay plain.
    std::unique_ptr<QGuiApplication> app;
    int appArgc = 1; // only the program's name: Qt takes options such as -style out of its words
    const auto startGui = [&] {
        if (app)
            return;
        // Captions are drawn into pictures only: no display is needed or used.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(appArgc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Torva"));
        QCoreApplication::setApplicationName(QStringLiteral("torva-viewer"));
    };
    return toolFinish(runComposeCommand(args, startGui));
}
