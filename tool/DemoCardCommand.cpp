#include "DemoCard.h"
#include "ToolCommands.h"

#include <QFileInfo>

int runDemoCardCommand(const QStringList &args)
{
    QStringList rest = args;
    const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1Char('-'))) {
        toolErr(QStringLiteral("usage: torva-tool demo-card DIR [--force]"));
        return 2;
    }
    const QString dir = rest.first();
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir()) {
        toolErr(QStringLiteral("not a folder: ") + dir);
        return 2;
    }
    if (info.exists() && !force && !DemoCard::isEmptyFolder(dir)) {
        toolErr(QStringLiteral("folder is not empty (use --force to write into it): ") + dir);
        return 2;
    }
    QString error;
    QStringList written;
    const bool ok = DemoCard::write(dir, &error, &written);
    written.sort();
    for (const QString &path : written)
        toolOut(path);
    if (!ok) {
        toolErr(error);
        return 1;
    }
    return 0;
}
