/*
 * Checks the command line and the target folder, then has DemoCard fill it and prints the sorted
 * paths of the files written. Bad arguments or an unsuitable folder give exit code 2 before
 * anything is written; a failed write gives 1.
 */
#include "DemoCard.h"
#include "ToolCommands.h"

#include <QDir>
#include <QFileInfo>

int runDemoCardCommand(const QStringList &args)
{
    const ToolArgs split = splitToolArgs(args);
    const QStringList &rest = split.operands;
    const bool force = split.has("--force");
    if (rest.size() != 1 || !split.unknownOption({ "--force" }).isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool demo-card DIR [--force]"));
        return 2;
    }
    const QString dir = rest.first();
    const QFileInfo info(QDir::cleanPath(dir));
    if (info.exists() && !info.isDir()) {
        toolErr(QStringLiteral("not a folder: ") + dir);
        return 2;
    }
    // A mistyped path must not grow a tree of folders up from the root.
    if (!info.exists() && !QFileInfo(info.absolutePath()).isDir()) {
        toolErr(QStringLiteral("no such folder: ") + info.absolutePath());
        return 2;
    }
    if (info.exists() && !force && !DemoCard::isEmptyFolder(dir)) {
        toolErr(QStringLiteral("folder is not empty (use --force to write into it): ") + dir);
        return 2;
    }
    QString error;
    QStringList written;
    // On failure write() leaves the list untouched, so no path is printed for files it has already
    // removed again.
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
