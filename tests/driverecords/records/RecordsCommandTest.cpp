// torva-tool records on real files: the CSV, the type by extension or option, and the exit codes.
#include "DriveRecordFixtures.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the real torva-tool program with its records command and checks the exit code, stdout and
// stderr. Each test writes files into its own temporary folder, calls run(), and reads the
// captured texts from out and err, which hold the last run only. Exit code 0 means the CSV or the
// help was printed, 1 that the file is too short to be a record file, and 2 that the arguments
// were wrong or the file could not be opened.
class RecordsCommand : public ::testing::Test
{
protected:
    int run(const QStringList &args)
    {
        out.clear();
        err.clear();
        return testsupport::runProgram(
            testsupport::toolPath(), QStringList { QStringLiteral("records") } + args, &out, &err);
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString out;
    QString err;
};

} // namespace

TEST_F(RecordsCommand, PrintsTheCsvWithEnglishTitles)
{
    fixtures::writeRecordFile(
        path(QStringLiteral("drive.obd")), std::vector<_OBD_SAVE_VALUE_STRUCT>(2, fixtures::obdRecord()));
    ASSERT_EQ(run({ path(QStringLiteral("drive.obd")) }), 0) << qPrintable(err);
    const QStringList lines = out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4); // three lines and the end of the last
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("No.,Seq,Date,Time,Day,Latitude,Longitude,Speed,")));
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(",X,Y,Z")));
    // The row follows from the fixture: cur_speed 60 comes before gps_speed 58, 123456 / 1000
    // gives 123.5, and the run OFF,OFF,ON is fbk, rll and lll.
    EXPECT_EQ(lines.at(1),
        QStringLiteral("1,7,2024/05/17,08:25:10,FRI,3735.1234,12701.0050,60,58,2500,123.5,12.6,"
                       "30,OFF,OFF,ON,-45,ON,40,D,OFF,20,21.5,+0.25,-1.00,+0.00"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("2,")));
}

TEST_F(RecordsCommand, TakesTheTypeFromTheExtensionUnlessGiven)
{
    fixtures::writeRecordFile(
        path(QStringLiteral("log.bin")), std::vector<_FLASH_SAVE_VALUE_STRUCT> { fixtures::flashRecord() });
    // The extension .bin names no type, so the command stops and points to the option. The same
    // file is read once the type is given.
    EXPECT_EQ(run({ path(QStringLiteral("log.bin")) }), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("--type"))) << qPrintable(err);
    ASSERT_EQ(run({ QStringLiteral("--type"), QStringLiteral("drv"), path(QStringLiteral("log.bin")) }), 0);
    EXPECT_EQ(out.split(QLatin1Char('\n')).at(1).count(QLatin1Char(',')), 16);
    // The option is also checked when it comes after the file name, and an unknown type is an
    // error, not a reason to fall back on the extension.
    EXPECT_EQ(run({ path(QStringLiteral("log.bin")), QStringLiteral("--type"), QStringLiteral("xyz") }), 2);
}

TEST_F(RecordsCommand, ExitCodesTellWhatWentWrong)
{
    testsupport::touchFile(dir.path(), QStringLiteral("short.drv"), QByteArray(11, '\0'));
    // Twelve zero bytes are a header that counts no records, so this is a valid file. Its name
    // begins with a dash to look like an option.
    testsupport::touchFile(dir.path(), QStringLiteral("-dash.drv"), QByteArray(12, '\0'));
    struct Case
    {
        QStringList args;
        int exit;
        const char *message;
    } const cases[] = {
        { { path(QStringLiteral("short.drv")) }, 1, "not a drive-record file" },
        { { path(QStringLiteral("missing.drv")) }, 2, "cannot open" },
        { { QStringLiteral("-dash.drv") }, 2, "unknown option" },
        { { QStringLiteral("--"), QStringLiteral("-dash.drv") }, 2, "cannot open" }, // a file name after "--"
        { {}, 2, "usage" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.args), c.exit) << qPrintable(c.args.join(QLatin1Char(' ')));
        EXPECT_TRUE(err.contains(QLatin1String(c.message))) << qPrintable(err);
    }

    EXPECT_EQ(run({ QStringLiteral("--"), path(QStringLiteral("-dash.drv")) }), 0) << qPrintable(err);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 1); // the titles of a file without records

    EXPECT_EQ(run({ QStringLiteral("--help") }), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("torva-tool records FILE [--type obd|drv]")));
    EXPECT_TRUE(err.isEmpty());
}

TEST_F(RecordsCommand, RefusesWhatIsNotARegularFile)
{
    // A named pipe without a writer must not hold the command up; none of these is read.
    const QString fifo = path(QStringLiteral("pipe.obd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        QString path;
        const char *reason;
    } const cases[] = {
        { dir.path(), "it is a folder" },
        { fifo, "it is a named pipe" },
        { QStringLiteral("/dev/null"), "it is a device" },
    };
    for (const Case &c : cases) {
        // The type is given because these paths do not all have an extension that names one;
        // otherwise the missing type could be the cause of exit code 2.
        EXPECT_EQ(run({ QStringLiteral("--type"), QStringLiteral("obd"), c.path }), 2) << qPrintable(c.path);
        EXPECT_TRUE(err.contains(
            QStringLiteral("cannot open ") + c.path + QStringLiteral(": ") + QLatin1String(c.reason)))
            << qPrintable(err);
        // Not even the title line may be printed, as the refusal comes before any output.
        EXPECT_TRUE(out.isEmpty()) << qPrintable(out);
    }
}

TEST_F(RecordsCommand, TakesTheTypeInAnyCase)
{
    fixtures::writeRecordFile(
        path(QStringLiteral("LOG.OBD")), std::vector<_OBD_SAVE_VALUE_STRUCT> { fixtures::obdRecord() });
    fixtures::writeRecordFile(
        path(QStringLiteral("log.bin")), std::vector<_FLASH_SAVE_VALUE_STRUCT> { fixtures::flashRecord() });
    // Covers capitals in the extension, in the option's value, and in the --type=VALUE form. The
    // number of commas in the first row shows which type was used: 25 for obd and 16 for drv.
    const struct
    {
        QStringList args;
        int commas;
    } cases[] = {
        { { path(QStringLiteral("LOG.OBD")) }, 25 },
        { { QStringLiteral("--type"), QStringLiteral("OBD"), path(QStringLiteral("LOG.OBD")) }, 25 },
        { { QStringLiteral("--type=Drv"), path(QStringLiteral("log.bin")) }, 16 },
    };
    for (const auto &c : cases) {
        ASSERT_EQ(run(c.args), 0) << qPrintable(err);
        EXPECT_EQ(out.split(QLatin1Char('\n')).at(1).count(QLatin1Char(',')), c.commas);
    }
}

TEST_F(RecordsCommand, WarnsOfARecordCutShort)
{
    // One byte short of its third record: the two whole ones are the rows, and stderr says so.
    const std::vector<_OBD_SAVE_VALUE_STRUCT> three(3, fixtures::obdRecord());
    // 215 bytes in all: the header and two records take 148, which leaves the 67 that the warning
    // names.
    fixtures::writeRecordFile(path(QStringLiteral("cut.obd")), three, 12 + 68 * 3 - 1);
    ASSERT_EQ(run({ path(QStringLiteral("cut.obd")) }), 0) << qPrintable(err);
    // The titles and two rows. A cut file still counts as success, so the warning on stderr is the
    // only sign of the loss.
    EXPECT_EQ(out.count(QLatin1Char('\n')), 3);
    EXPECT_EQ(err,
        QStringLiteral("warning: %1 ends after 2 of the 3 records its header counts; the 67 bytes of a last "
                       "record cut short are left out\n")
            .arg(path(QStringLiteral("cut.obd"))));

    // A whole file says nothing.
    fixtures::writeRecordFile(path(QStringLiteral("whole.obd")), three);
    ASSERT_EQ(run({ path(QStringLiteral("whole.obd")) }), 0);
    EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
}

TEST_F(RecordsCommand, StreamsAFileFarLargerThanItsMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a data limit";
#else
    // A million records (68 MB, sparse) under a 32 MiB data limit: all rows come out, the last one
    // numbered 1000000.
    const QString big = path(QStringLiteral("big.obd"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray header(12, '\0');
    qToLittleEndian<quint32>(1000000, header.data());
    ASSERT_EQ(file.write(header), 12);
    // resize() extends the file with zeros without writing them, so every record is all zero.
    ASSERT_TRUE(file.resize(12 + 68 * 1000000));
    file.close();
    QString shellOut;
    // Only the last row passes tail, so the test does not hold the whole CSV. A pipeline returns
    // the status of tail, so the tool's own status goes to descriptor 3, a copy of the shell's
    // stdout that bypasses the pipe. The sh after the script becomes $0, and the arguments after
    // it become "$@". Exit code 99 means the limit could not be set.
    const int status = testsupport::runProgram(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "ulimit -d 32768 || exit 99; exec 3>&1; { \"$@\"; echo \"status=$?\" >&3; } | tail -n 1"),
            QStringLiteral("sh"), testsupport::toolPath(), QStringLiteral("records"), big },
        &shellOut, &err);
    ASSERT_EQ(status, 0) << qPrintable(err);
    EXPECT_TRUE(shellOut.contains(QStringLiteral("status=0\n"))) << qPrintable(shellOut) << qPrintable(err);
    // A zero record shows year 1900 + 0, month and day 00, and weekday 0 as SUN.
    EXPECT_TRUE(shellOut.contains(QStringLiteral("1000000,0,1900/00/00,00:00:00,SUN,")))
        << qPrintable(shellOut);
#endif
}
