// Options common to every torva-tool command: --help and the "--" that ends the options.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the tool through QProcess with text arguments and checks how it tells options from names.
// One test reads the command names out of the general help and asks each command for its own help
// in three ways. The other works in a temporary folder with files named like options, and compares
// what happens with and without "--" before them. Both judge a run by its exit code and its two
// output streams.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};

// With no working directory given, the tool runs in the test's own. A tool that fails to start or
// takes over 60 seconds leaves status at -1 and both texts empty; a crash gives -3.
ToolRun tool(const QStringList &args, const QString &workingDirectory = QString())
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(testsupport::toolPath(), args);
    ToolRun run;
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The commands as the tool's own usage lists them, so that every command is covered.
QStringList commands()
{
    const ToolRun help = tool({ QStringLiteral("--help") });
    QStringList names;
    // MultilineOption lets ^ match at each line start, so every usage line with this two-space
    // indent yields the word after the tool's name.
    static const QRegularExpression line(
        QStringLiteral("^  torva-tool (\\S+)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(help.out); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(ToolArgs, EveryCommandAnswersHelp)
{
    const QStringList names = commands();
    // If the general help fails or changes its layout, the list comes back short or empty, and the
    // loop below would pass without testing anything.
    ASSERT_GE(names.size(), 7);
    for (const QString &name : names) {
        // The third form puts an operand before --help: help must win even though "x" has already
        // been given as an argument.
        for (const QStringList &args :
            { QStringList { name, QStringLiteral("--help") }, QStringList { name, QStringLiteral("-h") },
                QStringList { name, QStringLiteral("x"), QStringLiteral("--help") } }) {
            SCOPED_TRACE(qPrintable(args.join(u' ')));
            const ToolRun run = tool(args);
            EXPECT_EQ(run.status, 0);
            EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: torva-tool ") + name))
                << qPrintable(run.out);
            EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
        }
    }
}

TEST(ToolArgs, DoubleDashEndsTheOptions)
{
    QTemporaryDir dir;
    // The name is relative, so it reaches the tool with its leading dash; a full path would begin
    // with a slash and prove nothing.
    ASSERT_EQ(tool({ QStringLiteral("config"), QStringLiteral("defaults"), QStringLiteral("--"),
                       QStringLiteral("-x.bin") },
                  dir.path())
                  .status,
        0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("-x.bin"))));
    EXPECT_EQ(tool({ QStringLiteral("config"), QStringLiteral("show"), QStringLiteral("--"),
                       QStringLiteral("-x.bin") },
                  dir.path())
                  .status,
        0);
    // The file exists by now, so the failure comes from reading the name as an option.
    const ToolRun unknown
        = tool({ QStringLiteral("config"), QStringLiteral("show"), QStringLiteral("-x.bin") }, dir.path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QLatin1String("unknown option: -x.bin"))) << qPrintable(unknown.err);

    // After "--", even "--help" and "--raw" are names.
    testsupport::touchFile(
        dir.filePath(QStringLiteral("--help")), QStringLiteral("alwa_20230101_120000_F.mp4"));
    const ToolRun scan
        = tool({ QStringLiteral("scan"), QStringLiteral("--"), QStringLiteral("--help") }, dir.path());
    EXPECT_EQ(scan.status, 0) << qPrintable(scan.err);
    // The second field is the name's 20230101_120000 without its underscore, and tabs separate the
    // fields.
    EXPECT_TRUE(scan.out.startsWith(QStringLiteral("0\t20230101120000\talwa_20230101_120000_F.mp4\t")));
    EXPECT_TRUE(scan.out.endsWith(QStringLiteral("/--help/alwa_20230101_120000_F.mp4\n")))
        << qPrintable(scan.out);
    // No file has this name here, so the "cannot open" message shows that --raw was taken as a
    // path and not as the option.
    const ToolRun telemetry
        = tool({ QStringLiteral("telemetry"), QStringLiteral("--"), QStringLiteral("--raw") }, dir.path());
    EXPECT_EQ(telemetry.status, 2);
    EXPECT_TRUE(telemetry.err.contains(QLatin1String("cannot open: --raw"))) << qPrintable(telemetry.err);
}
