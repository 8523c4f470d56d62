/*
 * Runs real programs through runShellScript and checks the record it returns: empty on success,
 * otherwise an error number and a message. The cases cover a failing program, one that cannot
 * start, and arguments full of shell syntax.
 */
#include "ShellScript.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ShellScript, EmptyRecordOnSuccess)
{
    const QVariantMap record = runShellScript({ QStringLiteral("true") }, false);
    EXPECT_TRUE(record.isEmpty());
}

TEST(ShellScript, FailureCarriesStatusAndStandardError)
{
    // As root the privileged form runs the program directly, so both forms behave alike here.
    const bool privilegedToo = geteuid() == 0;
    // For a user other than root both values are false, so the plain form simply runs twice.
    for (const bool privileged : { false, privilegedToo }) {
        const QVariantMap record = runShellScript(
            { QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo err >&2; exit 3") },
            privileged);
        EXPECT_EQ(record.value(kShellErrorNumberKey).toInt(), 3);
        EXPECT_EQ(record.value(kShellErrorMessageKey).toString(), QStringLiteral("err\n"));
    }
}

TEST(ShellScript, ProgramThatCannotStart)
{
    // An empty list names no program at all and has to be reported like a missing one, with -1 and
    // some text.
    for (const QStringList &arguments :
        { QStringList { QStringLiteral("/nonexistent/torva-no-such-program") }, QStringList {} }) {
        const QVariantMap record = runShellScript(arguments, false);
        EXPECT_EQ(record.value(kShellErrorNumberKey).toInt(), -1);
        EXPECT_FALSE(record.value(kShellErrorMessageKey).toString().isEmpty());
    }
}

TEST(ShellScript, ArgumentsReachTheProgramUnchanged)
{
    QTemporaryDir tmp;
    const QString out = QDir(tmp.path()).filePath(QStringLiteral("out"));
    const QString marker = QDir(tmp.path()).filePath(QStringLiteral("pwned"));
    // If a shell expanded this text anywhere on the way, one of the touch commands would create
    // the marker file.
    const QString nasty = QStringLiteral("TORVA\" ; touch %1; $(touch %1) `touch %1` 'x' \\ \n*").arg(marker);
    // The second "sh" fills $0, which makes the awkward text $1 and the output file $2.
    const QVariantMap record
        = runShellScript({ QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("printf %s \"$1\" > \"$2\""), QStringLiteral("sh"), nasty, out },
            false);
    EXPECT_TRUE(record.isEmpty());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), nasty);
    EXPECT_FALSE(QFile::exists(marker));
}

} // namespace
