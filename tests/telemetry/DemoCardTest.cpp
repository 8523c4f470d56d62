/*
 * Runs the built tool's demo-card command as a separate process and checks the card it writes
 * through the program's own reading code. The first test compares the files with the planned
 * recordings, then their telemetry, then the drives and impacts derived from it. The other tests
 * cover refusals and failures, looking at exit codes, messages and what is left on disk. In these
 * tests a refusal exits with 2 and a failed write with 1.
 */
#include "DemoCard.h"
#include "DriveGrouping.h"
#include "ImpactDetection.h"
#include "TRVBlackBoxData.h"
#include "TRVMediaList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

std::vector<TRVAviGpsData::Record> gpsOf(const TRVBlackBoxData &data)
{
    std::vector<TRVAviGpsData::Record> out;
    for (const TRVAviGpsData &gps : data.gpsData())
        out.push_back(gps.data());
    return out;
}

// Largest deviation on a single axis from a level car at rest, whose z reads 1. A sample of (0.5,
// -2.2, 1.3) gives max(0.5, 2.2, 0.3) = 2.2.
float strongestKnock(const TRVBlackBoxData &data)
{
    float strongest = 0;
    for (const TRVGSensor &g : data.gSensors())
        strongest = std::max({ strongest, std::fabs(g.x()), std::fabs(g.y()), std::fabs(g.z() - 1.0f) });
    return strongest;
}

} // namespace

TEST(DemoCard, WritesTheCardWithTelemetryAndRefusesAFullFolder)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card"));
    QString out, err;
    ASSERT_EQ(
        testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("demo-card"), card }, &out, &err),
        0)
        << err.toStdString();

    const QVector<DemoCard::Recording> planned = DemoCard::recordings();
    const QVector<TRVMediaPtr> listed = TRVMediaList::scanFolder(card);
    // With equal counts and distinct names, finding every planned name below also rules out extra
    // files. The set makes the scan order irrelevant.
    ASSERT_EQ(listed.size(), planned.size());
    QSet<QString> names;
    for (const TRVMediaPtr &media : listed)
        names.insert(media->fileName());
    for (const DemoCard::Recording &recording : planned)
        EXPECT_TRUE(names.contains(QFileInfo(recording.relativePath).fileName()))
            << recording.relativePath.toStdString();

    for (const DemoCard::Recording &recording : planned) {
        const QString path = QDir(card).filePath(recording.relativePath);
        TRVBlackBoxData data;
        ASSERT_TRUE(data.ExtractStreamInformation(QFile::encodeName(path).constData())) << path.toStdString();
        EXPECT_EQ(data.count(), size_t(recording.seconds)) << path.toStdString();
        const TRVAviGpsData::Record first = data.gpsData().front().data();
        EXPECT_EQ(first.NS, 'N');
        EXPECT_EQ(first.EW, 'E');
        // Latitude packs degrees and minutes: 3724.0 is 37 degrees 24 minutes, so the range runs
        // up to 37 degrees 40 minutes.
        EXPECT_GT(first.Latitude, 3724.0); // Seoul
        EXPECT_LT(first.Latitude, 3740.0);
        // Continuous recordings get no bound here; their impacts are counted per drive further
        // down.
        if (recording.relativePath.startsWith(QLatin1String("Event/"))) {
            EXPECT_GT(strongestKnock(data), 2.0f) << path.toStdString();
        } else if (recording.relativePath.startsWith(QLatin1String("Motion/"))) {
            EXPECT_LT(strongestKnock(data), 0.5f) << path.toStdString(); // parked
        }

        if (recording.front) {
            // The rear recording of the same moment carries the same drive.
            QString rear = path;
            rear.replace(QLatin1String("_F.mp4"), QLatin1String("_R.mp4"));
            TRVBlackBoxData rearData;
            ASSERT_TRUE(rearData.ExtractStreamInformation(QFile::encodeName(rear).constData()));
            const auto a = gpsOf(data), b = gpsOf(rearData);
            // Fatal on a mismatch, because the loop indexes both lists by a's size.
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].Latitude, b[i].Latitude);
                EXPECT_EQ(a[i].SpeedOverGround, b[i].SpeedOverGround);
            }
        }
    }

    // The continuous recordings of each day form one drive per channel, with one impact in it.
    const QVector<TRVDrive> drives = groupDrives(listed, movieHeaderLengths());
    // The player finds each recording's drive from its neighbours: the same drives.
    const QVector<qsizetype> driveOf = driveOfEachRecording(drives, listed.size());
    // Grouping outward from a single row must give the same members as grouping the whole list,
    // whichever row it starts from.
    for (qsizetype row = 0; row < listed.size(); ++row)
        EXPECT_EQ(driveAround(listed, row, movieHeaderLengths()).members, drives.at(driveOf.at(row)).members)
            << listed.at(row)->mediaName().toStdString();
    QStringList alwaysDrives;
    for (const TRVDrive &drive : drives) {
        if (drive.division != TRVMedia::Always)
            continue;
        QStringList impacts;
        for (qsizetype index : drive.members) {
            TRVBlackBoxData data;
            ASSERT_TRUE(
                data.ExtractStreamInformation(QFile::encodeName(listed.at(index)->path()).constData()));
            for (const TRVImpact &impact : findImpacts(data.gSensors()))
                impacts << listed.at(index)->mediaName() + QLatin1Char('@') + QString::number(impact.index);
        }
        // One line per drive, such as "3 alwa_20240517_083000_F@11": three members and a single
        // impact at sample 11 of the named recording. A second impact would add another name@index
        // and fail the comparison.
        alwaysDrives << QString::number(drive.members.size()) + QLatin1Char(' ')
                + impacts.join(QLatin1Char(' '));
    }
    // Sorted so the order in which groupDrives returns the drives does not matter.
    alwaysDrives.sort();
    EXPECT_EQ(alwaysDrives,
        (QStringList { QStringLiteral("2 alwa_20240518_181200_F@13"),
            QStringLiteral("2 alwa_20240518_181200_R@13"), QStringLiteral("3 alwa_20240517_083000_F@11"),
            QStringLiteral("3 alwa_20240517_083000_R@11") }));

    EXPECT_EQ(
        testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("demo-card"), card }, &out, &err),
        2);
    EXPECT_TRUE(err.contains(QLatin1String("not empty"))) << err.toStdString();
}

TEST(DemoCard, RefusesAFolderWhoseParentIsMissing)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("missing/deeper/card"));
    QString out, err;
    EXPECT_EQ(
        testsupport::runProgram(testsupport::toolPath(), { QStringLiteral("demo-card"), card }, &out, &err),
        2);
    EXPECT_TRUE(err.contains(QLatin1String("no such folder"))) << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    // Checks the topmost missing folder, so even a partly made path would be noticed.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(DemoCard, LeavesNothingBehindOnAFullDisk)
{
    // A small file system of its own, mounted where only this run sees it.
    QTemporaryDir dir;
    // The script's $1 is the folder and $2 the tool. Exit 99 marks a failed mount; otherwise find
    // comes last and lists whatever remains, so the tool's failure shows in the status line
    // instead of the script's own exit code.
    const QString script = QStringLiteral("mount -t tmpfs -o size=400k tmpfs \"$1\" 2>/dev/null || exit 99\n"
                                          "\"$2\" demo-card \"$1/card\" >/dev/null 2>&1\n"
                                          "echo \"status=$?\"\n"
                                          "find \"$1\" -mindepth 1\n");
    QString out, err;
    const int status = testsupport::runProgram(QStringLiteral("unshare"),
        { QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
            dir.path(), testsupport::toolPath() },
        &out, &err);
    if (status != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << err.toStdString();
    // Exact match: exit code 1 and no lines from find, so not even the card folder may remain.
    EXPECT_EQ(out, QStringLiteral("status=1\n"));
}

TEST(DemoCard, ASettingsFileThatCannotBeWrittenIsReportedAsText)
{
    QTemporaryDir dir;
    // A folder holding the name config.bin makes opening that file for writing fail, even for
    // root, where permission bits would not.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config.bin")));
    QString out, err;
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("demo-card"), QStringLiteral("--force"), dir.path() }, &out, &err),
        1);
    EXPECT_TRUE(err.contains(QLatin1String("The file could not be opened for writing.")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1String("msg.")));
    // The blocking folder is the test's own, so it alone may be left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("config.bin") });
}
