/*
 * Prints each byte count given as an operand as a readable size, one a line.
 */
#include "ToolCommands.h"

#include "ByteSize.h"

int runByteSizeCommand(const QStringList &arguments)
{
    const ToolArgs split = splitToolArgs(arguments);
    const QStringList &args = split.operands;
    if (args.isEmpty() || !split.options.isEmpty()) {
        toolErr(QStringLiteral("usage: torva-tool bytesize N..."));
        return 2;
    }
    // Lines are collected first, so a bad count anywhere, including one too large for 64 bits,
    // prints no sizes at all.
    QStringList lines;
    for (const QString &arg : args) {
        bool ok = false;
        const qulonglong bytes = arg.toULongLong(&ok);
        if (!ok) {
            toolErr(QStringLiteral("not a byte count: ") + arg);
            return 2;
        }
        lines.append(byteSizeString(bytes));
    }
    for (const QString &line : std::as_const(lines))
        toolOut(line);
    return 0;
}
