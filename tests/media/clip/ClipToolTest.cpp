/*
 * Runs the tool's clip command as a separate program and checks what a script would rely on: the
 * exit code, the words printed and the files left behind. The cases share the fixture's card as
 * their source and write into temporary folders of their own. Status 0 means done, 1 that nothing
 * was covered or that the check failed, and 2 that the arguments were refused.
 */
#include "ClipFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One run of the tool: its words, the exit code expected and a text that has to appear in the
// output. The label is printed with a failed check to name the case.
struct ToolCase
{
    const char *what;
    std::vector<const char *> args; // SOURCE and OUT stand for the card and the output folder
    int status;
    const char *says;
};

TEST(ClipTool, ExitCodes)
{
    const QString card = clipfixture::card();
    ASSERT_FALSE(card.isEmpty());
    const ToolCase cases[] = {
        { "done", { "SOURCE", "--from", "2024-05-17 08:29:31", "--to", "2024-05-17 08:29:33", "OUT" }, 0,
            "alwa_20240517_082931_F.mp4" },
        { "nothing covers",
            { "SOURCE", "--from", "2023-01-01 00:00:00", "--to", "2023-01-01 00:00:10", "OUT" }, 1,
            "no recording covers" },
        { "no end", { "SOURCE", "--from", "2024-05-17 08:29:31", "OUT" }, 2, "--to" },
        { "end before start",
            { "SOURCE", "--from", "2024-05-17 08:29:31", "--to", "2024-05-17 08:29:30", "OUT" }, 2,
            "before" },
        { "bad channel",
            { "SOURCE", "--from", "2024-05-17 08:29:31", "--to", "2024-05-17 08:29:33", "--channel", "side",
                "OUT" },
            2, "--channel" },
        { "bad mode",
            { "SOURCE", "--from", "2024-05-17 08:29:31", "--to", "2024-05-17 08:29:33", "--mode", "parking",
                "OUT" },
            2, "--mode" },
        { "inside the card",
            { "SOURCE", "--from", "2024-05-17 08:29:31", "--to", "2024-05-17 08:29:33", "SOURCE/clip" }, 2,
            "inside the source" },
        { "help", { "--help" }, 0, "--verify" },
    };
    for (const ToolCase &c : cases) {
        // A new folder for each case, so files from an earlier run cannot influence the next.
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QStringList args { QStringLiteral("clip") };
        // The placeholders are replaced inside a word too, so "SOURCE/clip" becomes a folder
        // within the card, which the tool has to refuse.
        for (const char *word : c.args)
            args << QString::fromUtf8(word)
                        .replace(QLatin1String("SOURCE"), card)
                        .replace(QLatin1String("OUT"), out);
        QString stdoutText, stderrText;
        EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(), args, &stdoutText, &stderrText), c.status)
            << c.what;
        // Both streams are searched together, so a case does not say whether its text is a result
        // or an error.
        EXPECT_TRUE((stdoutText + stderrText).contains(QLatin1String(c.says)))
            << c.what << ": " << (stdoutText + stderrText).toStdString();
        // Checked after each case, not just the one that asks for it, because the other tests read
        // the same card.
        EXPECT_FALSE(QFileInfo::exists(card + QStringLiteral("/clip"))) << c.what;
    }
}

TEST(ClipTool, VerifySaysWhetherTheFilesAreAsWritten)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    // The end is given as one second after the start, and one channel keeps the output to a single
    // recording's clip.
    ASSERT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("clip"), clipfixture::card(), QStringLiteral("--from"),
                      QStringLiteral("2024-05-17 08:29:31"), QStringLiteral("--to"),
                      QStringLiteral("2024-05-17 08:29:32"), QStringLiteral("--channel"),
                      QStringLiteral("front"), out }),
        0);
    QString text;
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("clip"), QStringLiteral("--verify"), out }, &text),
        0);
    EXPECT_TRUE(text.contains(QLatin1String("as written")));
    // Removing the clip while its manifest stays has to be reported by name and with status 1.
    ASSERT_TRUE(QFile::remove(QDir(out).filePath(QStringLiteral("alwa_20240517_082931_F.mp4"))));
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("clip"), QStringLiteral("--verify"), out }, &text),
        1);
    EXPECT_TRUE(text.contains(QLatin1String("MISSING alwa_20240517_082931_F.mp4")));
    // The parent folder holds the output folder but was not itself written as a clip, so there is
    // nothing in it to confirm.
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("clip"), QStringLiteral("--verify"), dir.path() }),
        1);
}

} // namespace
