#include "ToolCommands.h"

#include "NativePath.h"

#include <QByteArray>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether this copy of the code saw a write fail (and told it). The card module carries a copy of
// its own; the two meet in the stream's error flag: a flag set before this copy failed means that
// the other one failed, and has told it. Atomic, for a command that reports from a worker thread.
std::atomic<bool> g_outputLost { false };

void outputLost(int error)
{
    g_outputLost = true;
    // A reader that stopped reading (head, a closed pipe) wanted no more: nothing to tell.
    if (error != EPIPE)
        toolErr(QStringLiteral("cannot write the output: ")
            + QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

} // namespace

bool toolWrite(const char *data, std::size_t size)
{
    if (toolOutputFailed())
        return false;
    errno = 0;
    // stdio may keep the bytes and fail later, in a call that still reports them all as taken:
    // the stream's error flag tells.
    if (std::fwrite(data, 1, size, stdout) == size && !std::ferror(stdout))
        return true;
    outputLost(errno);
    return false;
}

bool toolOutputFailed()
{
    return g_outputLost || std::ferror(stdout);
}

int toolFinish(int status)
{
    if (!toolOutputFailed()) {
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            outputLost(errno);
    }
    return toolOutputFailed() && status == 0 ? 1 : status;
}

void toolGuardStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is fd itself, the ones below being open by now.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// Output is data that other programs read back: paths keep their own bytes.
void toolOut(const QString &line)
{
    const QByteArray bytes = nativePath(line) + '\n';
    toolWrite(bytes.constData(), std::size_t(bytes.size()));
}

// Messages are read by people: bytes that are no text show as U+FFFD.
void toolErr(const QString &line)
{
    const QByteArray bytes = displayPath(line).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

ToolArgs splitToolArgs(const QStringList &args)
{
    ToolArgs split;
    bool optionsEnded = false;
    for (const QString &arg : args) {
        if (optionsEnded || arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) {
            split.operands.append(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else {
            split.options.append(arg);
        }
    }
    return split;
}

ToolOptions parseToolOptions(const QStringList &args, std::initializer_list<ToolOption> known)
{
    ToolOptions parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size() && parsed.error.isEmpty(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.operands << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed.help = true;
            continue;
        }
        const ToolOption *option = nullptr;
        for (const ToolOption &candidate : known) {
            if (arg == QLatin1String(candidate.name))
                option = &candidate;
        }
        if (!option)
            parsed.error = QStringLiteral("unknown option: ") + arg;
        else if (!option->needs)
            parsed.values.insert(arg, QString());
        else if (i + 1 < args.size())
            parsed.values.insert(arg, args.at(++i));
        else
            parsed.error = QLatin1String(option->needs);
    }
    return parsed;
}

QString ToolArgs::unknownOption(std::initializer_list<const char *> allowed) const
{
    for (const QString &option : options) {
        bool known = false;
        for (const char *name : allowed)
            known = known || option == QLatin1String(name);
        if (!known)
            return option;
    }
    return QString();
}

bool asksForHelp(const QStringList &args)
{
    const ToolArgs split = splitToolArgs(args);
    return split.has("--help") || split.has("-h");
}

QString escapedField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QStringList toolArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(pathFromNative(argv[i]));
    return args;
}
