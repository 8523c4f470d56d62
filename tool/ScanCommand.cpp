#include "ToolCommands.h"

#include "NativePath.h"
#include "TRVMediaList.h"

#include <sys/stat.h>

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
    struct stat info;
    if (::stat(nativePath(folder).constData(), &info) != 0) {
        toolErr(QStringLiteral("torva-tool scan: no such folder: ") + folder);
        return 2;
    }
    if (!S_ISDIR(info.st_mode)) {
        toolErr(QStringLiteral("torva-tool scan: not a folder: ") + folder);
        return 2;
    }
    QString line;
    for (const TRVMediaPtr &media : TRVMediaList::scanFolder(folder)) {
        line.clear();
        line += QString::number(media->mediaDivision());
        line += u'\t';
        line += media->yyyymmddhhmiss();
        line += u'\t';
        line += escapedField(media->fileName());
        line += u'\t';
        line += escapedField(media->path());
        toolOut(line);
    }
    return 0;
}
