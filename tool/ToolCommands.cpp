#include "ToolCommands.h"

#include "NativePath.h"

#include <QByteArray>

// Output is data that other programs read back: paths keep their own bytes.
void toolOut(const QString &line)
{
    const QByteArray bytes = nativePath(line) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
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
