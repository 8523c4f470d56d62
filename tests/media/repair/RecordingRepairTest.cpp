/*
 * Damages healthy recordings in known ways and checks what the repair and the command line tool
 * make of them. The suite's set-up writes healthy and damaged files into one shared folder, along
 * with the number of frames, audio samples and telemetry records each damaged file still holds.
 * The tests repair into folders of their own and measure the result with independent readers. The
 * shared folder must stay as it was set up, because references are looked up in it and the scan
 * test expects exactly its damaged files.
 */
#include "DamagedRecordings.h"

#include "ClipMaker.h"
#include "DemoCard.h"
#include "MovieLength.h"
#include "RecordingRepair.h"
#include "TRVBlackBoxData.h"
#include "TelemetryWriter.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "VlcPlayback.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

using namespace damaged;

// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads must
// be in the global namespace with the Qt types and not in the unnamed one below.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (const QString &text : texts)
        *os << ' ' << '"' << text.toStdString() << '"';
    *os << " }";
}

namespace {

constexpr int kFps = 30;
constexpr int kSeconds = 6;

QVector<TelemetrySample> telemetry(int seconds)
{
    QVector<TelemetrySample> samples;
    // One sample for each second, with position, speed and X changing from one to the next so that
    // no two records are alike.
    for (int i = 0; i < seconds; ++i) {
        TelemetrySample sample;
        sample.X = 3 * i;
        sample.Z = 256;
        sample.latitude = 3734.0 + i * 0.01;
        sample.longitude = 12659.0;
        sample.speed = 40 + i;
        sample.satellites = 9;
        samples.append(sample);
    }
    return samples;
}

bool makeRecording(const QString &path, int width, int height, int seconds, QString *error)
{
    ClipOptions options;
    options.durationSeconds = seconds;
    options.width = width;
    options.height = height;
    options.fps = kFps;
    options.withAudio = true;
    options.frameCode = true;
    // The clip has to exist before telemetry can be put into it. If the first step fails the
    // second is not run, and the error text of the failing step is kept.
    return makeClip(path, options, error) && injectTelemetry(path, telemetry(seconds), error);
}

std::size_t telemetryCount(const QString &path)
{
    TRVBlackBoxData data;
    data.readStreamInformation(QFile::encodeName(path).constData());
    return data.count();
}

// One way a recording is left damaged, with what a repair must bring back from it.
struct Case
{
    QString name; // the recording's file name
    QByteArray bytes;
    // Counted from the sample list of the healthy file, not by asking the repair. Zero means that
    // nothing may be recovered and no output written.
    qint64 completeFrames = 0; // whole video frames in the damaged bytes
    qint64 completeAudio = 0;
    std::size_t telemetry = 0; // records that survive in it
};

struct Card
{
    QTemporaryDir dir;
    QString folder; // Normal/ with the healthy recordings and the damaged ones
    QString original; // the healthy recording the damaged ones are made from
    QString reference;
    QString rear; // another channel, another size
    QVector<Case> cases;
};

// Set only once the whole set-up has succeeded. A failed assertion in the set-up leaves it null,
// and each test is then skipped.
Card *g_card = nullptr;

qint64 countBefore(const QVector<Sample> &samples, qint64 cut, bool video)
{
    // A sample counts only if its last byte is before the cut. One of 100 bytes at offset 1000 is
    // whole for a cut at 1100 and lost at 1099.
    return std::count_if(samples.cbegin(), samples.cend(),
        [&](const Sample &s) { return s.video == video && s.offset + s.size <= cut; });
}

} // namespace

class RecordingRepair : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        auto card = std::make_unique<Card>();
        card->folder = card->dir.filePath(QStringLiteral("Normal"));
        ASSERT_TRUE(QDir().mkpath(card->folder));
        card->original = card->folder + QStringLiteral("/alwa_20240517_083000_F.mp4");
        // Fifteen seconds before the original and of the same size. The damaged files are named
        // 08:31 and later, so the original is always the nearer reference.
        card->reference = card->folder + QStringLiteral("/alwa_20240517_082945_F.mp4");
        card->rear = card->folder + QStringLiteral("/alwa_20240517_083000_R.mp4");
        QString error;
        ASSERT_TRUE(makeRecording(card->original, 320, 240, kSeconds, &error)) << error.toStdString();
        ASSERT_TRUE(makeRecording(card->reference, 320, 240, 3, &error)) << error.toStdString();
        ASSERT_TRUE(makeRecording(card->rear, 256, 144, 3, &error)) << error.toStdString();

        const QByteArray healthy = readFile(card->original);
        const QVector<Sample> samples = samplesOf(card->original);
        ASSERT_FALSE(samples.isEmpty());
        const qint64 videoTotal = countBefore(samples, healthy.size(), true);
        const qint64 audioTotal = countBefore(samples, healthy.size(), false);
        const Box moov = findBox(healthy, "moov");
        const Box mdat = findBox(healthy, "mdat");
        const Box table = findBox(healthy, "moov/tvtk/tvtr/tvnf/tvtb");
        ASSERT_GT(mdat.size, 0);
        ASSERT_GT(table.size, 0);
        const Sample &middle = samples.at(samples.size() / 2);
        // The number becomes the seconds of the start time in the file name, so 10 gives 083110.
        // Some tests open cases by these names, which must therefore stay unique.
        const auto name = [](int second) {
            return QStringLiteral("alwa_20240517_0831%1_F.mp4").arg(second, 2, 10, QLatin1Char('0'));
        };
        // The index comes before the media data in these recordings. A cut past the start of
        // "mdat" therefore keeps the full telemetry table, and an earlier cut leaves no media at
        // all.
        const auto cut = [&](int second, qint64 at) {
            card->cases.append({ name(second), healthy.left(at), countBefore(samples, at, true),
                countBefore(samples, at, false), at > mdat.offset ? std::size_t(kSeconds) : 0 });
        };
        // Cut inside a frame, at the edges of boxes and samples, inside the telemetry table.
        cut(1, middle.offset + middle.size / 2);
        // This cut falls exactly between two samples: all before it are whole and the one starting
        // there is gone.
        cut(2, samples.at(samples.size() * 3 / 4).offset);
        cut(3, mdat.offset + 8);
        cut(4, mdat.offset);
        cut(5, table.offset + table.size / 2);
        // One byte short of the end of the last sample, the smallest loss that still costs a
        // sample.
        cut(6, samples.last().offset + samples.last().size - 1);
        // Three bytes of media, too few for one whole sample, so nothing may come back.
        cut(7, mdat.offset + 8 + 3);

        QByteArray removed = healthy;
        // Removes all from "moov" up to "mdat". The telemetry table is in there, so the media is
        // complete but no record survives.
        removed.remove(moov.offset, mdat.offset - moov.offset);
        card->cases.append({ name(10), removed, videoTotal, audioTotal, 0 });
        QByteArray zeroed = healthy;
        // The zeros take up exactly the space of the index, so the media data stays at its old
        // offset.
        zeroed.replace(moov.offset, moov.size, QByteArray(moov.size, '\0'));
        card->cases.append({ name(11), zeroed, videoTotal, audioTotal, 0 });
        // The media is untouched, so the repair must also bring back the frames the shortened
        // lists no longer name.
        card->cases.append({ name(12), halfIndexed(healthy), videoTotal, audioTotal, std::size_t(kSeconds) });

        // As the camera leaves it mid-recording: records in the media data, no index.
        QVector<QByteArray> records;
        for (const TelemetrySample &sample : telemetry(kSeconds))
            records.append(formatTelemetryRecord(sample));
        QVector<qint64> videoEnds;
        const QByteArray written = writtenWhileRecording(healthy, samples, kFps, records, false, &videoEnds);
        card->cases.append({ name(20), written, videoTotal, audioTotal, std::size_t(kSeconds) });
        // The same bytes as the case before, except that the size of "mdat" is 0, as it is when
        // the box was never closed.
        card->cases.append({ name(21), writtenWhileRecording(healthy, samples, kFps, records, true),
            videoTotal, audioTotal, std::size_t(kSeconds) });
        // Takes the last 20 bytes off frame 100, counted from 0. Frames 0 to 99 stay whole, and
        // the records before frames 0, 30, 60 and 90 are the 4 expected below.
        const qint64 torn = videoEnds.at(100) - 20;
        const QVector<Sample> writtenSamples = [&] {
            // Where the samples lie in the written file: the same order, shifted by the records.
            QVector<Sample> moved;
            qint64 at = 0;
            int video = 0;
            // The search starts behind the sample before, and behind the record where one was
            // inserted, so that equal bytes earlier in the file are not taken for this sample.
            // Stepping by the first record's size relies on the records being equally long.
            for (const Sample &s : samples) {
                if (s.video && video % kFps == 0)
                    at += qint64(records.first().size());
                moved.append({ written.indexOf(healthy.mid(s.offset, s.size), at), s.size, s.video });
                at = moved.last().offset + s.size;
                video += s.video ? 1 : 0;
            }
            return moved;
        }();
        card->cases.append({ name(22), written.left(torn), countBefore(writtenSamples, torn, true),
            countBefore(writtenSamples, torn, false), std::size_t(4) });

        // The files are written in the order they were added. Tests also pick cases by position,
        // the first one and number 7, so new cases belong at the end.
        for (const Case &c : std::as_const(card->cases))
            ASSERT_TRUE(writeFile(card->folder + u'/' + c.name, c.bytes));
        // From here the pointer owns the card until the suite is torn down. On an earlier return
        // the unique_ptr deletes it together with its temporary folder.
        g_card = card.release();
    }

    static void TearDownTestSuite()
    {
        delete g_card;
        g_card = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!g_card)
            GTEST_SKIP() << "the test recordings could not be made";
    }
    QString damagedPath(const Case &c) const { return g_card->folder + u'/' + c.name; }
};

TEST_F(RecordingRepair, EveryDamagedRecordingIsFlagged)
{
    for (const Case &c : std::as_const(g_card->cases)) {
        SCOPED_TRACE(c.name.toStdString());
        // Cases with nothing to recover are included: a recording must be reported as damaged
        // whether or not it can be repaired.
        EXPECT_TRUE(readMovieHeader(damagedPath(c)).damaged());
    }
}

TEST_F(RecordingRepair, NoFalseAlarm)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(DemoCard::write(dir.filePath(QStringLiteral("card")), &error)) << error.toStdString();
    QStringList healthy;
    for (const DemoCard::Recording &recording : DemoCard::recordings())
        healthy.append(dir.filePath(QStringLiteral("card/") + recording.relativePath));
    // The healthy recordings lie among damaged ones, so this also shows that neighbours do not
    // affect the verdict.
    healthy << g_card->original << g_card->reference << g_card->rear;
    // Plain ffmpeg files: the index last or first, with and without sound.
    const QString plain = dir.filePath(QStringLiteral("plain.mp4"));
    const QString first = dir.filePath(QStringLiteral("first.mp4"));
    const QString silent = dir.filePath(QStringLiteral("silent.mp4"));
    ASSERT_EQ(
        testsupport::runProgram(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("testsrc2=size=160x120:rate=25:duration=2"),
                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=duration=2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-c:a"), QStringLiteral("aac"), plain }),
        0);
    // Copies the streams without encoding them again; "+faststart" moves the index in front of the
    // media data.
    ASSERT_EQ(testsupport::runProgram(QStringLiteral("ffmpeg"),
                  { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plain,
                      QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"),
                      QStringLiteral("+faststart"), first }),
        0);
    ASSERT_TRUE(testsupport::makeTestClip(silent, QSize(160, 120), 1.0));
    healthy << plain << first << silent;
    for (const QString &path : std::as_const(healthy)) {
        SCOPED_TRACE(path.toStdString());
        const MovieHeader header = readMovieHeader(path);
        EXPECT_EQ(header.index, MovieIndex::Complete);
        EXPECT_TRUE(header.length.has_value());
    }
}

TEST_F(RecordingRepair, RepairsFramesSoundAndTelemetry)
{
    QTemporaryDir out;
    for (const Case &c : std::as_const(g_card->cases)) {
        SCOPED_TRACE(c.name.toStdString());
        const QString output = out.filePath(repairedFileName(c.name));
        // The empty third value leaves the choice of reference to the repair, which has to find
        // one in the folder of the damaged file.
        const RepairOutcome result = repairRecording({ damagedPath(c), output, QString() });
        if (c.completeFrames == 0) {
            EXPECT_EQ(result.status, RepairOutcome::Status::NothingRecoverable);
            EXPECT_FALSE(result.reason.isEmpty());
            EXPECT_FALSE(QFile::exists(output));
            continue;
        }
        ASSERT_TRUE(result.repaired()) << result.reason.toStdString();
        EXPECT_EQ(result.referencePath, g_card->original); // the nearest healthy one of the channel
        // Rounded up, 99 percent of 100 frames is 99 and of 180 is 179, so at most one frame may
        // be missing in either case.
        EXPECT_GE(result.framesRecovered, std::llround(std::ceil(0.99 * c.completeFrames)));

        const QVector<int> codes = frameCodes(output);
        EXPECT_GE(codes.size(), std::llround(std::ceil(0.99 * c.completeFrames)));
        for (qsizetype i = 0; i < codes.size(); ++i) {
            ASSERT_GE(codes.at(i), 0) << "picture " << i;
            if (i > 0) {
                // Codes may skip a number where a frame was lost, but a repeated or misplaced
                // picture fails.
                ASSERT_GT(codes.at(i), codes.at(i - 1)) << "picture " << i;
            }
        }
        EXPECT_GE(audioPackets(output), std::llround(std::ceil(0.99 * c.completeAudio)));
        const QPair<double, double> seconds = streamSeconds(output);
        EXPECT_NEAR(seconds.first, seconds.second, 0.25); // sound in step with the picture
        EXPECT_EQ(telemetryCount(output), c.telemetry);
        EXPECT_EQ(result.telemetrySamples, qint64(c.telemetry));

        QString probeOut;
        QString probeErr;
        // At this log level ffprobe prints only errors. The exit code alone would not do, since it
        // can be 0 although messages were printed, so both outputs must be empty too.
        EXPECT_EQ(testsupport::runProgram(QStringLiteral("ffprobe"),
                      { QStringLiteral("-v"), QStringLiteral("error"), output }, &probeOut, &probeErr),
            0);
        EXPECT_TRUE(probeOut.isEmpty() && probeErr.isEmpty()) << probeErr.toStdString();
        EXPECT_FALSE(readMovieHeader(output).damaged());
        EXPECT_EQ(readFile(damagedPath(c)), c.bytes); // only read
    }
}

TEST_F(RecordingRepair, RepairedCopyPlaysToTheEnd)
{
    QTemporaryDir out;
    const QString output = out.filePath(QStringLiteral("alwa_20240517_083120_F_repaired.mp4"));
    // This is the case written as during recording, with telemetry records between the frames.
    // Playback would suffer if they were taken for picture data.
    ASSERT_TRUE(
        repairRecording({ g_card->folder + QStringLiteral("/alwa_20240517_083120_F.mp4"), output, QString() })
            .repaired());
    EXPECT_TRUE(testsupport::playsToTheEnd(output));
}

TEST_F(RecordingRepair, NoReferenceOfTheSameConfigurationWritesNothing)
{
    QTemporaryDir dir;
    const QString rear = dir.filePath(QStringLiteral("alwa_20240517_083130_R.mp4"));
    const QByteArray bytes = readFile(g_card->rear);
    // Two thirds of the file in a folder of its own, so the search for a reference finds no other
    // recording there.
    ASSERT_TRUE(writeFile(rear, bytes.left(bytes.size() * 2 / 3)));
    const QString output = dir.filePath(QStringLiteral("out.mp4"));
    // The front camera's recording has other parameter sets; alone in its folder there is none.
    for (const QString &reference : { g_card->original, QString() }) {
        const RepairOutcome result = repairRecording({ rear, output, reference });
        EXPECT_EQ(result.status, RepairOutcome::Status::NoReference);
        EXPECT_FALSE(result.reason.isEmpty());
        EXPECT_FALSE(QFile::exists(output));
    }
    // The same damaged file is repaired once the right reference is given. This shows that the two
    // refusals above came from the reference and not from the damage.
    EXPECT_TRUE(repairRecording({ rear, output, g_card->rear }).repaired());
}

TEST_F(RecordingRepair, NeverReplacesTheRecordingOrAFolder)
{
    const Case &c = g_card->cases.first();
    const QString damagedFile = damagedPath(c);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder.mp4"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString link = dir.filePath(QStringLiteral("link.mp4"));
    ASSERT_TRUE(QFile::link(damagedFile, link));
    // Each output path already exists: the damaged file, a folder, a link that leads to the
    // damaged file, and the reference itself. The link shows that comparing path strings is not
    // enough.
    for (const QString &output : { damagedFile, folder, link, g_card->original }) {
        SCOPED_TRACE(output.toStdString());
        const RepairOutcome result = repairRecording({ damagedFile, output, g_card->original });
        EXPECT_EQ(result.status, RepairOutcome::Status::BadOutput);
    }
    // The status alone would not show a file that was opened for writing and emptied before the
    // refusal, so the content is compared as well.
    EXPECT_EQ(readFile(damagedFile), c.bytes);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(RecordingRepair, CancelAndFullDiskLeaveNothingBehind)
{
    const Case &c = g_card->cases.at(7); // index removed: the whole media
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.mp4"));
    int calls = 0;
    const RepairOutcome cancelled
        = repairRecording({ damagedPath(c), output, QString() }, [&](double fraction) {
              EXPECT_GE(fraction, 0.0);
              EXPECT_LE(fraction, 1.0);
              // Returning false asks for the cancel. The first call goes on and the second stops,
              // so the repair is already under way when it has to clean up.
              return ++calls < 2;
          });
    EXPECT_EQ(cancelled.status, RepairOutcome::Status::Cancelled);
    // This must be checked before the mount below puts a folder of its own in here.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Declared after the temporary folder and so destroyed before it, while the folder with the
    // mount point still exists.
    testsupport::TmpfsMount full;
    QString why;
    const QString mount = dir.filePath(QStringLiteral("full"));
    // Where mounting is not possible only the rest is skipped; the checks on cancelling have
    // already run.
    if (!full.mount(mount, QStringLiteral("size=256k"), &why))
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(full.fill(&why)) << why.toStdString();
    const RepairOutcome failed
        = repairRecording({ damagedPath(c), mount + QStringLiteral("/out.mp4"), QString() });
    EXPECT_EQ(failed.status, RepairOutcome::Status::WriteFailed);
    // The file that fills the disk is the only entry allowed, hidden ones included, so a partly
    // written output would show up.
    EXPECT_EQ(QDir(mount).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList { QStringLiteral("filler") });
}

TEST_F(RecordingRepair, HostileInputEndsCleanly)
{
    const QByteArray healthy = readFile(g_card->original);
    const Box mdat = findBox(healthy, "mdat");
    const QByteArray head = healthy.left(findBox(healthy, "ftyp").size);
    // Builds an "mdat" with a 64-bit length: the 32-bit size is 1, and the real length follows the
    // type. That makes a header of 16 bytes, and the declared length need not match the payload.
    const auto mdatOf = [](const QByteArray &payload, quint64 declared) {
        QByteArray box;
        for (int i = 3; i >= 0; --i)
            box.append(char(1 >> (8 * i)));
        box.append("mdat");
        for (int i = 7; i >= 0; --i)
            box.append(char(declared >> (8 * i)));
        return box + payload;
    };
    QByteArray lengths = healthy.mid(mdat.offset + 8, 4096);
    // The rest stays real media data, so only the first length is wrong. Explicit array sizes are
    // needed here because the strings may contain zero bytes.
    lengths.replace(0, 4, QByteArray("\x7f\xff\xff\xf0", 4)); // a NAL length past the end
    QByteArray random(1 << 20, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps around at 32 bits by definition.
    quint32 seed = 12345;
    for (char &byte : random) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 16);
    }
    QByteArray nalRun; // endless small NAL units that are no frame
    // Each unit is a 4-byte length of 2 followed by two bytes, 120000 bytes in total with correct
    // lengths throughout but no picture.
    for (int i = 0; i < 20000; ++i)
        nalRun.append(QByteArray("\0\0\0\x02\x06\x80", 6));
    const QVector<QByteArray> inputs {
        head + mdatOf(QByteArray(4 << 20, '\0'), 1ull << 62), // huge size, endless zeros
        head + mdatOf(lengths, 16 + 4096),
        head + mdatOf(random, 16 + random.size()),
        head + mdatOf(nalRun, 16 + nalRun.size()),
        head + QByteArray("\0\0\0\x08mdat", 8) + random.left(1000),
        head,
        QByteArray(),
    };
    QTemporaryDir dir;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const QString path = dir.filePath(QStringLiteral("alwa_20240517_083200_F.mp4"));
        // Each input overwrites the one before under the same name, while the outputs are numbered
        // so that an earlier result is not in the way.
        ASSERT_TRUE(writeFile(path, inputs.at(i)));
        const RepairOutcome result
            = repairRecording({ path, dir.filePath(QStringLiteral("out%1.mp4").arg(i)), g_card->original });
        // Which of these outcomes occurs does not matter; the repair just has to return with one
        // of them. A write failure or a refused output path would fail the test.
        EXPECT_TRUE(result.status == RepairOutcome::Status::NothingRecoverable
            || result.status == RepairOutcome::Status::NoReference || result.repaired())
            << int(result.status) << " " << result.reason.toStdString();
    }
}

// What the repair reads must not stay in its memory: a recording whose media data runs into a long
// stretch of zeros (a card that never got the rest written) is repaired in the memory of a short one.
TEST_F(RecordingRepair, MemoryDoesNotGrowWithWhatIsRead)
{
    // 160 MiB, far above the 64 MiB allowed below, so a repair that kept what it read would exceed
    // the limit.
    constexpr qint64 kZeros = qint64(160) << 20;
    const QByteArray healthy = readFile(g_card->original);
    const Box moov = findBox(healthy, "moov");
    const Box mdat = findBox(healthy, "mdat");
    QByteArray bytes = healthy;
    bytes.remove(moov.offset, mdat.offset - moov.offset);
    // After the removal "mdat" starts where "moov" was, so these four bytes are its size field.
    bytes.replace(moov.offset, 4, QByteArray(4, '\0')); // "mdat" never closed: to the end of the file
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("alwa_20240517_083300_F.mp4"));
    ASSERT_TRUE(writeFile(damaged, bytes));
    ASSERT_TRUE(QFile::resize(damaged, bytes.size() + kZeros)); // the zeros, as a hole
    const QString peakFile = dir.filePath(QStringLiteral("peak"));
    QString out;
    QString err;
    // The tool runs as a process of its own, because this test holds copies of the recording that
    // would distort the measurement. The first argument receives the peak, and the command to
    // measure follows.
    ASSERT_EQ(
        testsupport::runProgram(qEnvironmentVariable("TORVA_PEAK_RSS"),
            { peakFile, testsupport::toolPath(), QStringLiteral("repair"), damaged,
                dir.filePath(QStringLiteral("out.mp4")), QStringLiteral("--reference"), g_card->original },
            &out, &err),
        0)
        << err.toStdString();
    const qint64 peakKiB = readFile(peakFile).trimmed().toLongLong();
    // A missing or unreadable figure turns into 0 and would pass the upper limit, so it is ruled
    // out first.
    EXPECT_GT(peakKiB, 0);
    EXPECT_LT(peakKiB, 64 * 1024); // KiB
}

TEST_F(RecordingRepair, ToolRepairsAndListsDamaged)
{
    QTemporaryDir out;
    QString stdoutText;
    QString stderrText;
    const QString output = out.filePath(QStringLiteral("repaired.mp4"));
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("repair"), g_card->folder + QStringLiteral("/alwa_20240517_083110_F.mp4"),
                      output },
                  &stdoutText, &stderrText),
        0)
        << stderrText.toStdString();
    EXPECT_TRUE(stdoutText.contains(QStringLiteral("frames recovered"))) << stdoutText.toStdString();
    EXPECT_TRUE(QFile::exists(output));

    // The file cut inside the telemetry table has no media. Naming a reference rules out a missing
    // one as the cause, and the exit code must be 1, with the reason on stderr.
    EXPECT_EQ(
        testsupport::runProgram(testsupport::toolPath(),
            { QStringLiteral("repair"), g_card->folder + QStringLiteral("/alwa_20240517_083105_F.mp4"),
                out.filePath(QStringLiteral("none.mp4")), QStringLiteral("--reference"), g_card->reference },
            &stdoutText, &stderrText),
        1);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("nothing recoverable"))) << stderrText.toStdString();
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("none.mp4"))));
    // Wrong usage gives 2, apart from the 1 of a failed repair: here the output path is missing,
    // and below an option is unknown.
    EXPECT_EQ(testsupport::runProgram(
                  testsupport::toolPath(), { QStringLiteral("repair"), output }, &stdoutText, &stderrText),
        2);
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("repair"), g_card->original, output, QStringLiteral("--frobnicate") },
                  &stdoutText, &stderrText),
        2);

    ASSERT_EQ(testsupport::runProgram(testsupport::toolPath(),
                  { QStringLiteral("scan"), QStringLiteral("--damaged"), g_card->dir.path() }, &stdoutText,
                  &stderrText),
        0);
    QStringList listed;
    // The third column, separated by tabs, is compared with the file names of the cases.
    for (const QString &line : stdoutText.split(u'\n', Qt::SkipEmptyParts))
        listed.append(line.section(u'\t', 2, 2));
    QStringList expected;
    for (const Case &c : std::as_const(g_card->cases))
        expected.append(c.name);
    // The order in which the scan lists files is not part of the check. The equal lists also show
    // that none of the three healthy recordings was reported.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
}
