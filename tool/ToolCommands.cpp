#include "ToolCommands.h"

#include "NativePath.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// What was lost of the output, once for the whole process. The card module carries its own copy of
// this code; torva-tool exports its record (see CMakeLists.txt), and the module finds and uses that
// one, so that a failed write on either side is told once and stops the writing on both.
extern "C" {
struct TorvaToolOutputState
{
    int failed;
    int error;
};
__attribute__((visibility("default"))) TorvaToolOutputState torvaToolOutputState = { 0, 0 };
}

namespace {

TorvaToolOutputState &outputState()
{
    static TorvaToolOutputState *const state = [] {
        void *shared = ::dlsym(RTLD_DEFAULT, "torvaToolOutputState");
        return shared ? static_cast<TorvaToolOutputState *>(shared) : &torvaToolOutputState;
    }();
    return *state;
}

void outputLost(int error)
{
    TorvaToolOutputState &state = outputState();
    state.failed = 1;
    state.error = error != 0 ? error : EIO;
    // A reader that stopped reading (head, a closed pipe) wanted no more: nothing to tell.
    if (state.error != EPIPE)
        toolErr(QStringLiteral("cannot write the output: ") + QString::fromLocal8Bit(std::strerror(state.error)));
}

} // namespace

bool toolWrite(const char *data, std::size_t size)
{
    if (outputState().failed)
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
    return outputState().failed != 0;
}

int toolFinish(int status)
{
    if (!outputState().failed) {
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            outputLost(errno);
    }
    return outputState().failed && status == 0 ? 1 : status;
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
