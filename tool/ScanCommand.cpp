#include "ToolCommands.h"
#include "ToolLineBuffer.h"

#include "MovieLength.h"
#include "NativePath.h"
#include "TRVMediaList.h"

#include <malloc.h>
#include <sys/stat.h>

namespace {

// yyyymmddhhmiss: the fields are all 0 or within their ranges (a year of four digits, the rest of two).
void appendTime(ToolLineBuffer &out, const TRVMedia &media)
{
    char text[15];
    char *end = text;
    const auto put = [&end](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            end[i] = char('0' + value % 10);
        end += width;
    };
    put(media.year(), 4);
    for (const int field : { media.month(), media.day(), media.hour(), media.minute(), media.second() })
        put(field, 2);
    *end = '\0';
    out.appendLatin1(text);
}

// The recording's file name, as fileName() gives it, without building it: the last path component,
// with a dot added when it has none.
void appendFileName(ToolLineBuffer &out, QStringView path)
{
    qsizetype start = path.size();
    bool dotted = false;
    for (; start > 0 && path[start - 1] != u'/'; --start) {
        if (path[start - 1] == u'.')
            dotted = true;
    }
    out.appendEscaped(path.mid(start));
    if (!dotted)
        out.append('.');
}

const QString kUsage = QStringLiteral(
    "usage: torva-tool scan [--damaged] DIR\n"
    "One line per recording below DIR in library order: division<TAB>yyyymmddhhmiss<TAB>name<TAB>path.\n"
    "The names alone decide; with --damaged only the recordings whose index is missing, unfinished or\n"
    "short of their media data are listed (cut by power loss; torva-tool repair rebuilds them), which\n"
    "reads each recording's movie header.");

void prefetch(const void *address)
{
#if defined(__GNUC__) && defined(__x86_64__)
    // __builtin_prefetch gave no instruction here (GCC 12, -O2).
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    Q_UNUSED(address);
#endif
}

// The recordings were made on several threads and are now in time order: each row's recording and
// its path lie somewhere else in memory, and waiting for them was most of the rows' time (6.7 ms of
// rows, 2.3 ms with this). Ask for them a few rows ahead, the recording first, its path once the
// recording is there.
void prefetchAhead(const QVector<TRVMediaPtr> &medias, qsizetype i)
{
    constexpr qsizetype kMediaAhead = 16, kPathAhead = 8;
    if (i + kMediaAhead < medias.size())
        prefetch(medias.at(i + kMediaAhead).get());
    if (i + kPathAhead < medias.size())
        prefetch(medias.at(i + kPathAhead)->pathView().data());
}

} // namespace

// scan DIR: one line per recording in library order, "division<TAB>yyyymmddhhmiss<TAB>name<TAB>path",
// name and path escaped as the volume lines are.
int runScanCommand(const QStringList &arguments)
{
    if (asksForHelp(arguments)) {
        toolOut(kUsage);
        return 0;
    }
    const ToolArgs split = splitToolArgs(arguments);
    const QStringList &args = split.operands;
    const bool damagedOnly = split.has("--damaged");
    if (args.size() != 1 || !split.unknownOption({ "--damaged" }).isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool scan [--damaged] DIR"));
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
    // The walk's threads make their recordings in heaps of their own, which glibc would grow a page
    // at a time, each step an mprotect that holds up the page faults of the other threads.
    ::mallopt(M_TOP_PAD, 4 << 20);
    // Left on purpose for the end of the process to take back: freeing the recordings one by one
    // costs about as much as writing their rows.
    const QVector<TRVMediaPtr> &medias = *new QVector<TRVMediaPtr>(TRVMediaList::scanFolder(folder));
    ToolLineBuffer out;
    for (qsizetype i = 0; i < medias.size(); ++i) {
        if (out.failed())
            break;
        prefetchAhead(medias, i);
        const TRVMediaPtr &media = medias.at(i);
        if (damagedOnly && !readMovieHeader(media->path()).damaged())
            continue;
        const QStringView path = media->pathView();
        out.appendSigned(media->mediaDivision());
        out.append('\t');
        appendTime(out, *media);
        out.append('\t');
        appendFileName(out, path);
        out.append('\t');
        out.appendEscaped(path);
        out.endLine();
    }
    return 0;
}
