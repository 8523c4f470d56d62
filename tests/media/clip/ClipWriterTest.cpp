/*
 * Cuts clips out of the fixture's card with writeClip and checks them picture by picture, sample
 * by sample and against the manifest. The tests build on one request() that covers the whole card,
 * and narrow its channels, mode or source where needed. Frame numbers start again at 0 in each
 * recording and run at 30 a second, so an expected list shows which pictures came from which file.
 * The failing runs check in addition that the output folder holds nothing afterwards.
 */
#include "ClipWriter.h"
#include "ClipFixture.h"
#include "ClipManifest.h"
#include "NativePath.h"
#include "TRVBlackBoxData.h"
#include "TRVMediaList.h"
#include "TelemetryRecordLayout.h"
#include "TelemetryRecords.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <numeric>
#include <sys/stat.h>

using clipfixture::at;

namespace {

// Hidden entries are listed too, so a leftover temporary file would be noticed. The list is sorted
// by name for direct comparison, and it is empty for a folder that does not exist.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Scans the card anew for each request. A test that sets another source folder has to replace the
// library as well, because the scan belongs to the folder set here.
ClipRequest request(const QString &out, qint64 from, qint64 to)
{
    ClipRequest r;
    r.sourceFolder = clipfixture::card();
    r.library = TRVMediaList::scanFolder(r.sourceFolder);
    r.fromMs = from;
    r.toMs = to;
    r.outputFolder = out;
    r.program = QStringLiteral("test");
    return r;
}

// Both ends are included: range(0, 150) has 151 numbers.
QVector<int> range(int first, int last)
{
    QVector<int> out(last - first + 1);
    std::iota(out.begin(), out.end(), first);
    return out;
}

// Cuts the stamp out of its fixed place in each raw record, without using the project's reader. A
// clip whose records cannot be read gives an empty list, which then differs from the expected one.
QList<QByteArray> stamps(const QString &clip)
{
    QList<QByteArray> out;
    const std::optional<QVector<QByteArray>> records = readTelemetryRecords(clip);
    if (!records)
        return out;
    for (const QByteArray &record : *records)
        out << record.mid(qsizetype(telemetryrecord::kStampOffset), qsizetype(telemetryrecord::kStampRoom))
                   .trimmed();
    return out;
}

QJsonObject manifest(const QString &folder)
{
    // Without a readable clip.json the object is empty, and values looked up in it come back empty
    // or as 0.
    QFile file(QDir(folder).filePath(QStringLiteral("clip.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

class ClipWriterTest : public ::testing::Test
{
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on the
    // card being there.
    void SetUp() override { ASSERT_FALSE(clipfixture::card().isEmpty()); }
    QTemporaryDir m_dir;
    // The folder is named here but not created; whether it exists afterwards depends on the code
    // under test.
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
};

TEST_F(ClipWriterTest, JoinsRecordingsWithoutLosingOrDoublingAPicture)
{
    // From 5.5 s into the first recording (its keyframe is at 5.0 s) to 5.0 s into the second.
    const ClipResult result = writeClip(request(out(), at(29, 35, 500), at(29, 45)));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // The cut starts at a keyframe, 5.0 s, instead of the 5.5 s asked for, and the difference is
    // reported as the lead.
    EXPECT_NEAR(result.leadSeconds, 0.5, 0.001);
    EXPECT_EQ(clipLeadText(result.leadSeconds),
        QLatin1String("starts 0.5 s before the mark, at the previous keyframe"));

    const QString front = QDir(out()).filePath(QStringLiteral("alwa_20240517_082935_F.mp4"));
    QString error;
    const QVector<int> codes = clipfixture::frameCodes(front, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // 5.0 s at 30 pictures a second is number 150, so the first recording gives 150 to 299. The
    // second gives 0 to 150, the picture at exactly 5.0 s included: 150 + 151 = 301 in all.
    EXPECT_EQ(codes, range(150, 299) + range(0, 150));
    EXPECT_EQ(clipfixture::probedFrames(front), 301);
    ASSERT_FALSE(result.files.isEmpty());
    EXPECT_EQ(result.files.front().frames, 301);

    // The range's samples, each once: 5..9 of the first recording and 0..5 of the second.
    QList<QByteArray> expected;
    for (int i = 5; i <= 9; ++i)
        expected << clipfixture::stamp("a", i);
    for (int i = 0; i <= 5; ++i)
        expected << clipfixture::stamp("b", i);
    EXPECT_EQ(stamps(front), expected);
    // The project's reader sees them too.
    TRVBlackBoxData reader;
    // Reads the same clip through the class that reads the camera's recordings, so the telemetry
    // track must keep the form that class expects.
    EXPECT_TRUE(reader.ExtractStreamInformation(nativePath(front).constData()));
    EXPECT_EQ(reader.count(), std::size_t(expected.size()));

    // The rear starts later: its own file, named for its start, and the gap is said.
    EXPECT_TRUE(QFile::exists(QDir(out()).filePath(QStringLiteral("alwa_20240517_082940_R.mp4"))));
    EXPECT_TRUE(result.notes.join(QLatin1Char('\n'))
                    .contains(QLatin1String("rear: no recording from 2024-05-17 08:29:35")));
    // The front clip, the rear clip and clip.json. The event recording lies in the same range but
    // is not taken along.
    EXPECT_EQ(entries(out()).size(), 3);

    const QJsonArray sources = manifest(out()).value(QStringLiteral("sources")).toArray();
    // Two front recordings and one rear; the first listed is the one the clip begins with.
    ASSERT_EQ(sources.size(), 3);
    const QJsonObject first = sources.at(0).toObject();
    EXPECT_EQ(
        first.value(QStringLiteral("path")).toString(), QLatin1String("Normal/alwa_20240517_082930_F.mp4"));
    EXPECT_EQ(first.value(QStringLiteral("firstFrame")).toInt(), 150);
    EXPECT_EQ(first.value(QStringLiteral("lastFrame")).toInt(), 299);
    // A SHA-256 is 32 bytes, written as 64 hexadecimal digits.
    EXPECT_EQ(first.value(QStringLiteral("sha256")).toString().size(), 64);
}

TEST_F(ClipWriterTest, AChangeOfPictureSizeStartsANewFile)
{
    // The range takes the last 5 s of the 320 pixel wide recording and the first 2 s of the 480
    // pixel wide one.
    ClipRequest r = request(out(), at(29, 45), at(29, 52));
    r.channels = { TRVMediaDirectionFront };
    const ClipResult result = writeClip(r);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(entries(out()),
        (QStringList { QStringLiteral("alwa_20240517_082945_F.mp4"),
            QStringLiteral("alwa_20240517_082950_F.mp4"), QStringLiteral("clip.json") }));
    const QJsonArray clips = manifest(out()).value(QStringLiteral("clips")).toArray();
    ASSERT_EQ(clips.size(), 2);
    // The manifest has to give the reason for the second file, with the new size: 480 * 9 / 16 =
    // 270.
    EXPECT_TRUE(clips.at(1)
                    .toObject()
                    .value(QStringLiteral("newFile"))
                    .toString()
                    .contains(QLatin1String("480x270")));
    // 2 s at 30 pictures a second end at number 60, which is included again, so the new file holds
    // 61 pictures.
    QString error;
    EXPECT_EQ(
        clipfixture::frameCodes(QDir(out()).filePath(QStringLiteral("alwa_20240517_082950_F.mp4")), &error),
        range(0, 60));
}

TEST_F(ClipWriterTest, TheChosenModeOnly)
{
    ClipRequest r = request(out(), at(29, 45), at(29, 46));
    r.division = TRVMedia::Event;
    const ClipResult result = writeClip(r);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_EQ(entries(out()),
        (QStringList { QStringLiteral("clip.json"), QStringLiteral("event_20240517_082945_F.mp4") }));
    // The event recording starts at 08:29:44, so 08:29:45 and 08:29:46 are its samples 1 and 2; a
    // sample on the end of the range belongs to it.
    EXPECT_EQ(stamps(QDir(out()).filePath(QStringLiteral("event_20240517_082945_F.mp4"))),
        (QList<QByteArray> { clipfixture::stamp("e", 1), clipfixture::stamp("e", 2) }));
}

TEST_F(ClipWriterTest, VerifyFindsAChangedByte)
{
    ClipRequest r = request(out(), at(29, 31), at(29, 33));
    r.channels = { TRVMediaDirectionFront };
    ASSERT_TRUE(writeClip(r).ok());
    EXPECT_EQ(verifyClip(out()).status, ClipVerifyResult::Status::Intact);

    QFile clip(QDir(out()).filePath(QStringLiteral("alwa_20240517_082931_F.mp4")));
    ASSERT_TRUE(clip.open(QIODevice::ReadWrite));
    // The middle of the file is changed and its length stays the same, so a check that compared
    // sizes alone would miss it.
    clip.seek(clip.size() / 2);
    char byte = 0;
    clip.getChar(&byte);
    // Reading the byte moved the position on by one, so it is set back to overwrite that same
    // byte.
    clip.seek(clip.size() / 2);
    // Flipping the lowest bit makes the byte differ whatever its value was.
    clip.putChar(char(byte ^ 1));
    // Closing writes the buffered byte to the disk before verifyClip reads the file.
    clip.close();
    const ClipVerifyResult changed = verifyClip(out());
    EXPECT_EQ(changed.status, ClipVerifyResult::Status::Changed);
    EXPECT_TRUE(
        changed.lines.join(QLatin1Char('\n')).contains(QLatin1String("CHANGED alwa_20240517_082931_F.mp4")));
}

TEST_F(ClipWriterTest, ACancelLeavesNothing)
{
    // The callback has to cancel the object it belongs to, which does not exist yet when the
    // lambda is made. The pointer is filled in right after construction, before writeClip can
    // report any progress.
    WorkProgress *self = nullptr;
    WorkProgress cancelling([&](double) { self->cancel(); });
    self = &cancelling;
    const ClipResult result = writeClip(request(out(), at(29, 30), at(29, 49)), &cancelling);
    EXPECT_EQ(result.status, ClipResult::Status::Cancelled);
    // Here the cancel comes with the first progress report, when writing may have begun, so what
    // was written has to be gone again.
    EXPECT_TRUE(entries(out()).isEmpty());
    // A cancel before the first packet as well.
    WorkProgress early;
    early.cancel();
    EXPECT_EQ(
        writeClip(request(out(), at(29, 30), at(29, 49)), &early).status, ClipResult::Status::Cancelled);
    EXPECT_TRUE(entries(out()).isEmpty());
}

TEST_F(ClipWriterTest, AFullDiskLeavesNothingAndSaysSo)
{
    testsupport::TmpfsMount mount;
    QString why;
    // A file system of 256 KB mounted on the output folder runs full during the clip. Where
    // mounting is not possible the test is skipped, with the reason.
    if (!mount.mount(out(), QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    const ClipResult result = writeClip(request(out(), at(29, 30), at(29, 49)));
    EXPECT_EQ(result.status, ClipResult::Status::Failed);
    // This is the system's own wording for a full disk, so the cause has to reach the user's
    // message.
    EXPECT_TRUE(result.message.contains(QLatin1String("No space left"))) << result.message.toStdString();
    EXPECT_TRUE(entries(out()).isEmpty()) << entries(out()).join(QLatin1Char(' ')).toStdString();
}

TEST_F(ClipWriterTest, ADamagedRecordingEndsTheClipBeforeIt)
{
    // A copy of the card whose second front recording was cut short (the card pulled).
    const QString card = m_dir.filePath(QStringLiteral("card"));
    QDir().mkpath(card + QStringLiteral("/Normal"));
    for (const char *name : { "alwa_20240517_082930_F.mp4", "alwa_20240517_082940_F.mp4" }) {
        ASSERT_TRUE(QFile::copy(clipfixture::card() + QStringLiteral("/Normal/") + QLatin1String(name),
            card + QStringLiteral("/Normal/") + QLatin1String(name)));
    }
    QFile damaged(card + QStringLiteral("/Normal/alwa_20240517_082940_F.mp4"));
    // Half of the file is cut off, while its name still says that it covers the time from
    // 08:29:40.
    ASSERT_TRUE(damaged.resize(damaged.size() / 2));
    ClipRequest r = request(out(), at(29, 35), at(29, 45));
    r.sourceFolder = card;
    // request() scanned the fixture's card, so the library is replaced by a scan of the copy.
    r.library = TRVMediaList::scanFolder(card);
    r.channels = { TRVMediaDirectionFront };
    const ClipResult result = writeClip(r);
    // A source that cannot be used is no failure of the whole clip: the part before it is written
    // and a note names the file.
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_TRUE(result.notes.join(QLatin1Char('\n'))
                    .contains(QLatin1String("alwa_20240517_082940_F.mp4 cannot be used")));
    QString error;
    // The range goes on to 08:29:45, but the pictures end with 299, the last one of the intact
    // first recording.
    EXPECT_EQ(
        clipfixture::frameCodes(QDir(out()).filePath(QStringLiteral("alwa_20240517_082935_F.mp4")), &error),
        range(150, 299));
}

TEST_F(ClipWriterTest, NamesThatAreNotUtf8)
{
    // The bytes ff and fe never occur in UTF-8, so this name has no plain text form. It is carried
    // in a QString by pathFromNative and turned back into bytes by nativePath.
    const QString card = pathFromNative(nativePath(m_dir.path()) + "/card-\xff\xfe");
    // The folder is made, and the file moved into it, by system calls that take the raw bytes. The
    // copy goes to a plain name first, so QFile never has to handle the other one.
    ASSERT_EQ(::mkdir(nativePath(card).constData(), 0755), 0);
    const QString plain = m_dir.filePath(QStringLiteral("plain.mp4"));
    ASSERT_TRUE(
        QFile::copy(clipfixture::card() + QStringLiteral("/Normal/alwa_20240517_082930_F.mp4"), plain));
    const QByteArray to = nativePath(card) + "/alwa_20240517_082930_F.mp4";
    ASSERT_EQ(::rename(nativePath(plain).constData(), to.constData()), 0);
    ClipRequest r = request(out(), at(29, 31), at(29, 33));
    r.sourceFolder = card;
    r.library = TRVMediaList::scanFolder(card);
    const ClipResult result = writeClip(r);
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    // JSON text cannot hold these bytes as they are, so the manifest gives the path in hexadecimal
    // too, from which the exact name can be restored.
    EXPECT_EQ(manifest(out())
                  .value(QStringLiteral("source"))
                  .toObject()
                  .value(QStringLiteral("pathBytes"))
                  .toString(),
        QString::fromLatin1(nativePath(card).toHex()));
}

TEST_F(ClipWriterTest, NothingCoversTheRange)
{
    // 08:10:00 to 08:10:05 lies before the first recording, which starts at 08:29:30. The output
    // folder must not even be created then.
    const ClipResult result = writeClip(request(out(), at(10, 0), at(10, 5)));
    EXPECT_EQ(result.status, ClipResult::Status::NothingCovered);
    EXPECT_FALSE(QFileInfo::exists(out()));
}

} // namespace

namespace {

TEST(ClockText, TimesThatThisComputersZoneSkipsAreStillTheCameras)
{
    // The camera's clock knows no summer time of the computer: 02:30 exists on it.
    const QByteArray zone = qgetenv("TZ");
    // In this zone the clocks went from 02:00 straight to 03:00 on that day, so a conversion
    // through local time could not give 02:30 back.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    const std::optional<qint64> ms = parseClockText(QStringLiteral("2024-03-31 02:30:00"));
    // The zone is restored before the first assertion, because a failed ASSERT leaves the test at
    // once and later tests would run in the wrong zone. isNull() tells a variable that was not set
    // from one that was set but empty.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    ::tzset();
    ASSERT_TRUE(ms.has_value());
    // Going there and back has to give the same text, which shows that neither direction applies
    // the zone.
    EXPECT_EQ(clockText(*ms), QLatin1String("2024-03-31 02:30:00"));
    EXPECT_FALSE(parseClockText(QStringLiteral("2024-05-17 08:29")).has_value());
    // 2024 is a leap year, yet its February ends on the 29th: such a date is refused and not
    // carried over into March.
    EXPECT_FALSE(parseClockText(QStringLiteral("2024-02-30 08:29:00")).has_value());
}

} // namespace
