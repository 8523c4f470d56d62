/*
 * Turns one command line into a clock file. The arguments are parsed completely into a struct
 * first, so a bad one ends the command before the writer is even made. The date and time then go
 * to writeTimeSetFile through a writer that the command owns, because the writer's state
 * afterwards tells whether a read-only mark stopped it or the bytes went over the old ones. Stdout
 * gets nothing but the final line; usage, errors and notes go to stderr.
 */
#include "ToolCommands.h"

#include "TRVFileWriter.h"
#include "TimeSetFile.h"

#include <QDateTime>

#include <optional>

// timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS] [--force]
// Writes the camera's clock file; a part not given is taken from the computer's clock now. --force
// writes a file marked read-only.
// Prints the written line. Exit status: 0 written, 1 the write failed, 2 bad arguments (nothing written).

namespace {

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

const QString kUsage
    = QStringLiteral("usage: torva-tool timeset PATH [--date YYYY-MM-DD] [--time HH:MM:SS] [--force]");

int badArguments(const QString &message)
{
    toolErr(message);
    toolErr(kUsage);
    return kBadArguments;
}

struct TimesetArguments
{
    QString path;
    // Empty until the option has been parsed, which serves twice: a second --date is recognised by
    // it, and an empty one falls back to the clock at the end.
    std::optional<QDate> date;
    std::optional<QTime> time;
    bool force = false;
};

// The option's value, from "--name=value" or the next argument; none when it is missing.
std::optional<QString> optionValue(const QStringList &args, qsizetype &i, const QString &name)
{
    const QString arg = args.at(i);
    // "--date=" gives an empty value, not a missing one, so it is judged by the date parser and
    // not told as "needs a value".
    if (arg.startsWith(name + QLatin1Char('=')))
        return arg.mid(name.size() + 1);
    if (i + 1 >= args.size())
        return std::nullopt;
    // Moves the caller's index as well, so the loop does not take the value for a path. The next
    // word is taken whatever it looks like: in "--date --force" the value is "--force".
    return args.at(++i);
}

// Fills `parsed`; a message for the user otherwise.
std::optional<QString> parseArguments(const QStringList &args, TimesetArguments &parsed)
{
    const QString dateOption = QStringLiteral("--date"), timeOption = QStringLiteral("--time");
    QStringList paths;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // An empty argument counts as a path here and is turned down after the loop.
        const bool isOption = !optionsEnded && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-");
        if (!isOption) {
            paths.append(arg);
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--force")) {
            parsed.force = true;
        } else if (arg == dateOption || arg.startsWith(dateOption + QLatin1Char('='))) {
            const std::optional<QString> value = optionValue(args, i, dateOption);
            // One test covers both faults, and the missing value is told first: a second "--date"
            // at the very end reports that it needs a value.
            if (!value || parsed.date)
                return value ? QStringLiteral("--date given twice") : QStringLiteral("--date needs a value");
            parsed.date = parseTimeSetDate(*value);
            if (!parsed.date)
                return QStringLiteral("not a date (YYYY-MM-DD, years 0001 to 9999): %1").arg(*value);
        } else if (arg == timeOption || arg.startsWith(timeOption + QLatin1Char('='))) {
            const std::optional<QString> value = optionValue(args, i, timeOption);
            if (!value || parsed.time)
                return value ? QStringLiteral("--time given twice") : QStringLiteral("--time needs a value");
            parsed.time = parseTimeSetTime(*value);
            if (!parsed.time)
                return QStringLiteral("not a time (HH:MM:SS, 00:00:00 to 23:59:59): %1").arg(*value);
        } else {
            return QStringLiteral("unknown option: %1").arg(arg);
        }
    }
    // Counted only after the loop, so options may stand before or after the path, and a faulty
    // option is told before a wrong number of paths.
    if (paths.size() != 1)
        return paths.isEmpty() ? QStringLiteral("no PATH given") : QStringLiteral("more than one PATH given");
    if (paths.first().isEmpty())
        return QStringLiteral("empty PATH");
    parsed.path = paths.first();
    return std::nullopt;
}

} // namespace

int runTimesetCommand(const QStringList &args)
{
    TimesetArguments parsed;
    if (const std::optional<QString> message = parseArguments(args, parsed))
        return badArguments(*message);

    // Read once for both parts. Two readings around midnight could pair the old day with 00:00:00,
    // almost 24 hours behind.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = parsed.date.value_or(now.date());
    const QTime time = parsed.time.value_or(now.time());
    QString reason;
    TRVFileWriter writer;
    writer.setOverwriteReadOnly(parsed.force);
    if (!writeTimeSetFile(parsed.path, date, time, &reason, &writer)) {
        const QString hint
            = writer.refusedReadOnly() ? QStringLiteral("; --force writes it anyway") : QString();
        toolErr(QStringLiteral("cannot write %1: %2%3").arg(parsed.path, reason, hint));
        return kFailed;
    }
    // Still a success with status 0; the note goes to stderr so that a program reading stdout sees
    // only the line.
    if (writer.wroteInPlace())
        toolErr(
            QStringLiteral("%1: no room for a new copy; written over the old bytes in place and read back")
                .arg(parsed.path));
    toolOut(QString::fromUtf8(timeSetText(date, time)));
    return 0;
}
