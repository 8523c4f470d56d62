#include "ToolCommands.h"
#include "ToolLineBuffer.h"

#include "TRVMediaList.h"

#include <QFileInfo>

// scan DIR: one line per recording in library order, "division<TAB>yyyymmddhhmiss<TAB>name<TAB>path",
// name and path escaped as the volume lines are.
int runScanCommand(const QStringList &arguments)
{
    const ToolArgs split = splitToolArgs(arguments);
    const QStringList &args = split.operands;
    if (args.size() != 1 || !split.options.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool scan DIR"));
        return 2;
    }
    const QString folder = args.first();
    const QFileInfo info(folder);
    if (!info.exists()) {
        toolErr(QStringLiteral("torva-tool scan: no such folder: ") + folder);
        return 2;
    }
    if (!info.isDir()) {
        toolErr(QStringLiteral("torva-tool scan: not a folder: ") + folder);
        return 2;
    }
    ToolLineBuffer out;
    for (const TRVMediaPtr &media : TRVMediaList::scanFolder(folder)) {
        out.appendSigned(media->mediaDivision());
        out.append('\t');
        out.appendUtf8(media->yyyymmddhhmiss());
        out.append('\t');
        out.appendEscaped(media->fileName());
        out.append('\t');
        out.appendEscaped(media->path());
        out.endLine();
    }
    return 0;
}
