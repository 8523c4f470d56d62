#include "ToolCommands.h"
#include "ToolLineBuffer.h"

#include "MovieLength.h"
#include "NativePath.h"
#include "TRVMediaList.h"

#include <malloc.h>
#include <sys/stat.h>

namespace {

// yyyymmddhhmiss: the fields are all 0 or within their ranges (a year of four digits, the rest of
// two), so the time key's digits are that text.
void appendTime(ToolLineBuffer &out, qint64 timeKey)
{
    char text[15];
    for (int i = 13; i >= 0; --i, timeKey /= 10)
        text[i] = char('0' + timeKey % 10);
    text[14] = '\0';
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

// The same of a plain ASCII path, from its bytes: a listed recording's name always has its dot.
void appendFileName(ToolLineBuffer &out, const char *path, qsizetype length)
{
    qsizetype start = length;
    while (start > 0 && path[start - 1] != '/')
        --start;
    out.appendEscapedAscii(path + start, std::size_t(length - start));
}

void appendRow(ToolLineBuffer &out, const TRVMediaList::Listed &listed)
{
    out.appendSigned(listed.mediaDivision());
    out.append('\t');
    appendTime(out, listed.timeKey());
    out.append('\t');
    if (listed.plain) {
        appendFileName(out, listed.path, listed.pathLength);
        out.append('\t');
        out.appendEscapedAscii(listed.path, std::size_t(listed.pathLength));
    } else {
        const QString path = listed.decodedPath();
        appendFileName(out, path);
        out.append('\t');
        out.appendEscaped(path);
    }
    out.endLine();
}

void prefetch(const void *address)
{
#if defined(__GNUC__) && defined(__x86_64__)
    // __builtin_prefetch gave no instruction here (GCC 12, -O2).
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#else
    Q_UNUSED(address);
#endif
}

// In library order the rows' entries and paths lie anywhere in memory, made on several threads:
// ask for them a few rows ahead, the entry first, its path once the entry is there.
void prefetchAhead(const TRVMediaList::ListedRecordings &listed, std::size_t i)
{
    constexpr std::size_t kEntryAhead = 16, kPathAhead = 8;
    if (i + kEntryAhead < listed.order.size())
        prefetch(&listed.at(listed.order[i + kEntryAhead]));
    if (i + kPathAhead < listed.order.size())
        prefetch(listed.at(listed.order[i + kPathAhead]).path);
}

const QString kUsage = QStringLiteral(
    "usage: torva-tool scan [--damaged] DIR\n"
    "One line per recording below DIR in library order: division<TAB>yyyymmddhhmiss<TAB>name<TAB>path.\n"
    "The names alone decide; with --damaged only the recordings whose index is missing, unfinished or\n"
    "short of their media data are listed (cut by power loss; torva-tool repair rebuilds them), which\n"
    "reads each recording's movie header.");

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
    // The walk's threads keep their folders' paths in heaps of their own, which glibc would grow a
    // page at a time, each step an mprotect that holds up the page faults of the other threads.
    ::mallopt(M_TOP_PAD, 4 << 20);
    // Left on purpose for the end of the process to take back.
    const TRVMediaList::ListedRecordings &listed
        = *new TRVMediaList::ListedRecordings(TRVMediaList::listFolder(folder));
    ToolLineBuffer out;
    for (std::size_t i = 0; i < listed.order.size(); ++i) {
        if (out.failed())
            break;
        prefetchAhead(listed, i);
        const TRVMediaList::Listed &recording = listed.at(listed.order[i]);
        if (damagedOnly && !readMovieHeader(recording.decodedPath()).damaged())
            continue;
        appendRow(out, recording);
    }
    return 0;
}
