// Output that does not all get out is a failure: torva-tool's commands writing to /dev/full, to a
// small file system that fills, to a closed output and to a reader that went away.
#include "DriveRecordFile.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kNoSpace = QStringLiteral("cannot write the output: No space left on device");

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

struct Case
{
    const char *name;
    QStringList args;
};

class ToolOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Enough rows to fill a 64 KiB file system several times over.
        m_clip = path(QStringLiteral("alwa_20240517_082930_F.mp4"));
        ASSERT_TRUE(writeTelemetryFile(m_clip, QVector<TelemetrySample>(3600)));
        m_card = path(QStringLiteral("card"));
        for (const char *name : { "Normal/alwa_20240517_082930_F.mp4", "Event/event_20240517_083008_R.mp4" })
            testsupport::touchFile(m_card, QLatin1String(name));
        m_config = path(QStringLiteral("config.bin"));
        ASSERT_EQ(run(tool({ QStringLiteral("config"), QStringLiteral("defaults"), m_config })).status, 0);
        m_records = path(QStringLiteral("drive.obd"));
        QFile records(m_records);
        ASSERT_TRUE(records.open(QIODevice::WriteOnly));
        records.write(driveRecordFileBytes(std::vector<_OBD_SAVE_VALUE_STRUCT>(3)));
        records.close();
        // A card-sized image for format, whose commands run in the card module.
        m_image = path(QStringLiteral("card.img"));
        QFile image(m_image);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(3972844748));
    }

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    QStringList tool(const QStringList &args) const { return QStringList { testsupport::toolPath() } + args; }

    // Runs program and arguments; stdout goes to the file when one is given.
    Outcome run(const QStringList &command, const QString &stdoutFile = QString()) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No volume service answers, and format keeps its files below the test's folder.
        env.insert(QStringLiteral("TORVA_UDISKS_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        if (!stdoutFile.isEmpty())
            process.setStandardOutputFile(stdoutFile);
        process.start(command.first(), command.mid(1));
        Outcome result;
        if (!process.waitForStarted(10000))
            return result;
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    Outcome shell(const char *script, const QStringList &args) const
    {
        return run(QStringList { QStringLiteral("sh"), QStringLiteral("-c"), QLatin1String(script),
                       QStringLiteral("sh") }
            + args);
    }

    // One command of each kind of output: the tool's own help, plain lines, the line buffer, the
    // records' CSV, a message after a write to the card, and the card module's lines.
    QList<Case> cases() const
    {
        return {
            { "help", { QStringLiteral("--help") } },
            { "bytesize", { QStringLiteral("bytesize"), QStringLiteral("1"), QStringLiteral("2048") } },
            { "scan", { QStringLiteral("scan"), m_card } },
            { "telemetry", { QStringLiteral("telemetry"), m_clip } },
            { "telemetry --raw", { QStringLiteral("telemetry"), QStringLiteral("--raw"), m_clip } },
            { "config show", { QStringLiteral("config"), QStringLiteral("show"), m_config } },
            { "timeset",
                { QStringLiteral("timeset"), path(QStringLiteral("timeset.cfg")), QStringLiteral("--date"),
                    QStringLiteral("2024-05-17"), QStringLiteral("--time"), QStringLiteral("08:30:00") } },
            { "records", { QStringLiteral("records"), m_records } },
            { "format", { QStringLiteral("format"), QStringLiteral("--yes"), m_image } },
        };
    }

    QTemporaryDir m_dir;
    QString m_clip;
    QString m_card;
    QString m_config;
    QString m_records;
    QString m_image;
};

} // namespace

TEST_F(ToolOutputTest, EveryCommandFailsWhenItsOutputCannotBeWritten)
{
    // Fully buffered, the lines of a small output fail at the end; line-buffered (stdbuf), each one
    // fails where it is written, in the card module for format.
    for (const QStringList &prefix :
        { QStringList(), QStringList { QStringLiteral("stdbuf"), QStringLiteral("-oL") } }) {
        for (const Case &c : cases()) {
            const Outcome full = run(prefix + tool(c.args), QStringLiteral("/dev/full"));
            EXPECT_EQ(full.status, 1) << c.name << " " << prefix.size() << ": " << qPrintable(full.err);
            // Told once, with the system's reason, whichever part of the tool wrote.
            EXPECT_EQ(full.err.count(QStringLiteral("cannot write")), 1)
                << c.name << " " << prefix.size() << ": " << qPrintable(full.err);
            EXPECT_TRUE(full.err.contains(kNoSpace))
                << c.name << " " << prefix.size() << ": " << qPrintable(full.err);
        }
    }
}

TEST_F(ToolOutputTest, AFileSystemThatFillsIsAFailure)
{
    // A small file system of its own, mounted where only this run sees it; full from the start, or
    // filling part way through the output.
    const char *script = "dir=$1; size=$2; fill=$3; shift 3\n"
                         "mount -t tmpfs -o size=$size torva-test \"$dir\" 2>/dev/null || exit 99\n"
                         "if [ \"$fill\" = full ]; then cat /dev/zero > \"$dir/fill\" 2>/dev/null; fi\n"
                         "\"$@\" > \"$dir/out\"\n"
                         "echo \"status=$?\"\n";
    const QString mountPoint = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    struct Filled
    {
        const char *fill;
        QStringList args;
    } const filled[] = {
        { "empty", { QStringLiteral("telemetry"), m_clip } },
        { "full", { QStringLiteral("bytesize"), QStringLiteral("1") } },
        { "full", { QStringLiteral("records"), m_records } },
    };
    for (const Filled &c : filled) {
        const Outcome result
            = run(QStringList { QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("sh"),
                      QStringLiteral("-c"), QLatin1String(script), QStringLiteral("sh"), mountPoint,
                      QStringLiteral("64k"), QLatin1String(c.fill) }
                + tool(c.args));
        if (result.status != 0)
            GTEST_SKIP() << "cannot mount a small file system here: " << qPrintable(result.err);
        EXPECT_EQ(result.out, QStringLiteral("status=1\n")) << qPrintable(c.args.join(QLatin1Char(' ')));
        EXPECT_EQ(result.err.count(kNoSpace), 1) << qPrintable(result.err);
    }
}

TEST_F(ToolOutputTest, AClosedOutputIsAFailure)
{
    const Outcome closed
        = shell("\"$@\" >&-; echo \"status=$?\"", tool({ QStringLiteral("bytesize"), QStringLiteral("1") }));
    EXPECT_EQ(closed.out, QStringLiteral("status=1\n"));
    EXPECT_TRUE(closed.err.contains(QStringLiteral("cannot write the output: Bad file descriptor")))
        << qPrintable(closed.err);
}

TEST_F(ToolOutputTest, AReaderThatWentAwayEndsTheCommandQuietly)
{
    // With SIGPIPE ignored, as some callers leave it, the writes fail with EPIPE instead of ending
    // the process: the command stops with status 1, and says nothing (the reader wanted no more).
    const Outcome gone = shell("trap '' PIPE; exec 3>&1; { \"$@\"; echo \"status=$?\" >&3; } | true",
        tool({ QStringLiteral("telemetry"), m_clip }));
    EXPECT_EQ(gone.out, QStringLiteral("status=1\n"));
    EXPECT_TRUE(gone.err.isEmpty()) << qPrintable(gone.err);
}
