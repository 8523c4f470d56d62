// torva-tool records on real files: the CSV, the type by extension or option, and the exit codes.
#include "DriveRecordFixtures.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(lines.at(1),
        QStringLiteral("1,7,2024/05/17,08:25:10,FRI,3735.1234,12701.0050,60,58,2500,123.5,12.6,"
                       "30,OFF,OFF,ON,-45,ON,40,D,OFF,20,21.5,+0.25,-1.00,+0.00"));
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("2,")));
}

TEST_F(RecordsCommand, TakesTheTypeFromTheExtensionUnlessGiven)
{
    fixtures::writeRecordFile(
        path(QStringLiteral("log.bin")), std::vector<_FLASH_SAVE_VALUE_STRUCT> { fixtures::flashRecord() });
    EXPECT_EQ(run({ path(QStringLiteral("log.bin")) }), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("--type"))) << qPrintable(err);
    ASSERT_EQ(run({ QStringLiteral("--type"), QStringLiteral("drv"), path(QStringLiteral("log.bin")) }), 0);
    EXPECT_EQ(out.split(QLatin1Char('\n')).at(1).count(QLatin1Char(',')), 16);
    EXPECT_EQ(run({ path(QStringLiteral("log.bin")), QStringLiteral("--type"), QStringLiteral("xyz") }), 2);
}

TEST_F(RecordsCommand, ExitCodesTellWhatWentWrong)
{
    testsupport::touchFile(dir.path(), QStringLiteral("short.drv"), QByteArray(11, '\0'));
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
