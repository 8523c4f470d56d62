/*
 * Composes short videos from generated recordings, then decodes the results and checks pictures,
 * captions and sound against values known beforehand. The source pictures carry their own frame
 * number, the telemetry changes from sample to sample and the sound clicks at each whole second,
 * so what stands in the output can be traced to its source moment. Two front recordings follow one
 * another and only the first has a rear, which puts both the join and the missing rear inside the
 * usual range. The suite makes the recordings once; request() describes the usual job and decode()
 * reads a result back. Outputs share one folder, so each test uses its own names.
 */
#include "VideoComposer.h"
#include "ClipMaker.h"
#include "ComposeCaption.h"
#include "MovieLength.h"
#include "SettingFile.h"
#include "SettingRecord.h"
#include "TRVBlackBoxData.h"
#include "TRVTelemetryDisplay.h"
#include "TelemetryWriter.h"
#include "TestSupport.h"
#include "TimeZones.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <set>

using namespace testsupport;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Tolerances of 1.0 / kFps below mean one picture, about 33 ms.
constexpr int kFps = 30;
// Length of each recording. The literal numbers in the tests follow from this and kFps: 45
// pictures before the join and 105 in all, so they must change together.
constexpr double kPartSeconds = 4.0;
// 40 samples over the 4 s of a recording; a change of length needs a change here to keep the rate.
constexpr int kSamples = 40; // ten a second
// The second recording's knock: its sample 10, one second in.
constexpr int kImpactSample = 10;

// The seconds may have a fraction, kept to the millisecond: clock(8, 29, 2.5) is 08:29:02.500.
// QTime takes whole seconds, hence the addition in milliseconds.
QDateTime clock(int hour, int minute, double second)
{
    return QDateTime(QDate(2024, 5, 17), QTime(hour, minute), Qt::UTC).addMSecs(qint64(second * 1000));
}

// Neighbouring samples differ in X, Y, speed and position, so a caption taken from the wrong
// sample can be told from the right one.
QVector<TelemetrySample> samplesOf(int part)
{
    QVector<TelemetrySample> samples;
    for (int i = 0; i < kSamples; ++i) {
        TelemetrySample sample;
        // Runs through -26, -13, 0, 13, 26 and starts again, which covers both signs and zero.
        sample.X = (i % 5) * 13 - 26;
        sample.Y = i * 3;
        // The knock is four times the resting value, 1024 against 256, and occurs in the second
        // recording alone.
        sample.Z = part == 1 && i == kImpactSample ? 256 * 4 : 256;
        sample.satellites = 7;
        sample.hdop = 0.9;
        // The first recording runs from 10 to 49 and the second from 60 to 99, so the speed also
        // tells the recordings apart.
        sample.speed = 10 + i + 50 * part;
        sample.latitude = 3735.0 + i * 0.01;
        sample.longitude = 12700.5 + part + i * 0.01;
        samples << sample;
    }
    return samples;
}

// The output read back: every picture's luma, the chosen ones in colour, and the sound in mono.
struct Decoded
{
    int frames = 0;
    double seconds = 0;
    bool hasAudio = false;
    int sampleRate = 0;
    std::vector<QImage> luma;
    // Keyed by the picture's number in output order, counted from 0. Colour is kept for requested
    // pictures only, as the other checks need no more than luma.
    std::map<int, QImage> colour;
    std::vector<float> sound;
};

// Reads packets in file order, passes each to its stream's decoder and collects whatever that
// yields, then drains both decoders. If the file can't be opened the result stays empty, and the
// callers' check of the frame count fails.
Decoded decode(const QString &path, const std::set<int> &colourFrames = {})
{
    Decoded out;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(input, nullptr);
    // The container counts its duration in units of 1/AV_TIME_BASE second, so 3,500,000 becomes
    // 3.5.
    out.seconds = double(input->duration) / AV_TIME_BASE;
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A negative index means that there is no such stream; sound is optional, and everything about
    // it below depends on this test.
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    auto open = [&](int index) {
        AVCodecContext *context
            = avcodec_alloc_context3(avcodec_find_decoder(input->streams[index]->codecpar->codec_id));
        avcodec_parameters_to_context(context, input->streams[index]->codecpar);
        // Packet timestamps are counted in the stream's own unit, which the decoder has to be told
        // separately.
        context->pkt_timebase = input->streams[index]->time_base;
        avcodec_open2(context, context->codec, nullptr);
        return context;
    };
    AVCodecContext *videoDecoder = open(video);
    AVCodecContext *audioDecoder = audio >= 0 ? open(audio) : nullptr;
    out.hasAudio = audio >= 0;
    out.sampleRate = audio >= 0 ? input->streams[audio]->codecpar->sample_rate : 0;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // One packet may yield no picture, one or several, so the decoder is emptied after each send.
    // Pictures come out in display order, which makes the running count usable as the picture
    // number.
    auto takeVideo = [&] {
        while (avcodec_receive_frame(videoDecoder, frame) == 0) {
            QImage luma(frame->width, frame->height, QImage::Format_Grayscale8);
            // Copied row by row because the decoder's rows may be padded beyond the picture width
            // and QImage aligns its own rows differently.
            for (int y = 0; y < frame->height; ++y)
                std::memcpy(luma.scanLine(y), frame->data[0] + y * frame->linesize[0], size_t(frame->width));
            if (colourFrames.count(out.frames)) {
                QImage rgb(frame->width, frame->height, QImage::Format_RGB32);
                // BGRA is how a Format_RGB32 pixel lies in memory on a little-endian machine. The
                // size stays the same; only the colour format is converted.
                SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                    frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t *planes[4] = { rgb.bits(), nullptr, nullptr, nullptr };
                int strides[4] = { int(rgb.bytesPerLine()), 0, 0, 0 };
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(sws);
                out.colour[out.frames] = rgb;
            }
            out.luma.push_back(luma);
            ++out.frames;
        }
    };
    auto takeAudio = [&] {
        while (avcodec_receive_frame(audioDecoder, frame) == 0) {
            // Plane 0 is the first channel. Reading it as float relies on the AAC decoder's planar
            // float output; another sample format would need a conversion here.
            const float *left = reinterpret_cast<const float *>(frame->extended_data[0]);
            out.sound.insert(out.sound.end(), left, left + frame->nb_samples);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video) {
            avcodec_send_packet(videoDecoder, packet);
            takeVideo();
        } else if (audioDecoder && packet->stream_index == audio) {
            avcodec_send_packet(audioDecoder, packet);
            takeAudio();
        }
        // The packet is reused for the next read, so its reference to the data has to be dropped
        // each time round.
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, and it then releases the pictures it
    // held back for reordering. Without this the last ones would be missing from the count.
    avcodec_send_packet(videoDecoder, nullptr);
    takeVideo();
    if (audioDecoder) {
        avcodec_send_packet(audioDecoder, nullptr);
        takeAudio();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&videoDecoder);
    // Still null when the file has no sound, which this call accepts.
    avcodec_free_context(&audioDecoder);
    avformat_close_input(&input);
    return out;
}

// Hands the reader coordinates that start at the region's corner, so the same code reads a number
// from the front picture, the inset or one half of the side-by-side layout. In a grey picture
// qGray returns the luma value unchanged.
int frameCodeIn(const QImage &luma, const QRect &region)
{
    return readFrameCode(region.width(), region.height(),
        [&](int x, int y) { return qGray(luma.pixel(region.x() + x, region.y() + y)); });
}

// Mean and spread of the luma of a region.
std::pair<double, double> lumaStats(const QImage &luma, const QRect &region)
{
    double sum = 0;
    double squares = 0;
    const double n = double(region.width()) * region.height();
    // QRect's bottom and right are the last row and column inside it, hence <= in both loops.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const double v = luma.constScanLine(y)[x];
            sum += v;
            squares += v * v;
        }
    const double mean = sum / n;
    // For an even region, rounding can leave the difference just below zero, whose root would be
    // NaN; the max prevents that.
    return { mean, std::sqrt(std::max(0.0, squares / n - mean * mean)) };
}

// Mean per pixel of the three channel differences added up, so it runs from 0 to 765. Pictures
// that are off by 2 in each channel give 6. The second picture must be at least as large as the
// first.
double difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (double(a.width()) * a.height());
}

class VideoComposerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/torva-tests-compose-XXXXXX"));
        ASSERT_TRUE(folder->isValid());
        const QString card = folder->path() + QStringLiteral("/card");
        ASSERT_TRUE(QDir().mkpath(card));
        // The camera's clock in UTC+09:00, as the card's settings say.
        _FILEDATA record;
        // Defaults come first because they fill the whole record; set earlier, the two time fields
        // would be overwritten.
        fillDefaultSettings(record);
        record.time_gmt = timeZoneIndexForOffset(9 * 3600);
        record.summer_time = 0;
        ASSERT_TRUE(writeSettingFile(record, card + QStringLiteral("/config.bin")).isEmpty());

        for (int part = 0; part < 2; ++part) {
            // The second recording starts at 08:29:04, just as the 4 s of the first end, so the
            // two join without a gap or overlap.
            const QString stamp = part == 0 ? QStringLiteral("082900") : QStringLiteral("082904");
            const QString frontPath = card + QStringLiteral("/alwa_20240517_%1_F.mp4").arg(stamp);
            const QString rearPath = card + QStringLiteral("/alwa_20240517_%1_R.mp4").arg(stamp);
            ClipOptions options;
            options.durationSeconds = kPartSeconds;
            options.width = kWidth;
            options.height = kHeight;
            options.fps = kFps;
            // Stays set for the rear clip too, so front and rear pictures of one moment carry the
            // same number.
            options.frameCode = true;
            QString error;
            const QString silent = folder->path() + QStringLiteral("/silent.mp4");
            ASSERT_TRUE(makeClip(silent, options, &error)) << error.toStdString();
            // A click at every whole second of the front recording's sound, to find it again.
            QString out;
            // Joins the silent clip's pictures with a generated sound: a 1 kHz tone at 0.8 for the
            // first 50 ms of each second, then silence. The video is copied and not encoded again,
            // so its frame numbers stay as they were made.
            ASSERT_EQ(
                runProgram(QStringLiteral("ffmpeg"),
                    { QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                        QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), silent,
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("aevalsrc='if(lt(mod(t,1),0.05),0.8*sin(2*PI*1000*t),0)'"
                                       ":s=48000:d=%1")
                            .arg(kPartSeconds),
                        QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-c:a"),
                        QStringLiteral("aac"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                        frontPath },
                    nullptr, &out),
                0)
                << out.toStdString();
            // Goes into the finished front file, after the step that writes it; the rear clip gets
            // no telemetry.
            ASSERT_TRUE(injectTelemetry(frontPath, samplesOf(part), &error)) << error.toStdString();
            fronts << frontPath;
            if (part == 0) {
                options.picture = ClipOptions::Picture::ColourBars;
                ASSERT_TRUE(makeClip(rearPath, options, &error)) << error.toStdString();
                rears << rearPath; // the second recording has no rear
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // Covers 08:29:02.5 to 08:29:06.0: the last 1.5 s of the first recording, 45 pictures, and the
    // first 2 s of the second, 60 pictures. Layout, corner and caption keep their defaults, which
    // the caption test relies on.
    ComposeRequest request(const QString &output) const
    {
        ComposeRequest request;
        request.front = composePartsOf(fronts);
        request.rear = composePartsOf(rears);
        request.from = clock(8, 29, 2.5);
        request.to = clock(8, 29, 6.0);
        request.output = output;
        request.preset = QStringLiteral("ultrafast");
        return request;
    }

    // The front frame number at output picture k: 2.5 s into the first recording, then the second.
    static int frontFrameAt(int k) { return k < 45 ? 75 + k : k - 45; }

    static QTemporaryDir *folder;
    static QStringList fronts;
    static QStringList rears;
};

QTemporaryDir *VideoComposerTest::folder = nullptr;
QStringList VideoComposerTest::fronts;
QStringList VideoComposerTest::rears;

TEST_F(VideoComposerTest, PairsThePicturesOfOneMomentAcrossTheJoinAndShowsAPanelWhereTheRearIsMissing)
{
    for (const ComposeLayout layout : { ComposeLayout::PictureInPicture, ComposeLayout::SideBySide }) {
        SCOPED_TRACE(int(layout));
        // Each layout writes its own file, because an output that already exists is refused unless
        // replacing is allowed.
        const QString output = folder->path() + QStringLiteral("/share-%1.mp4").arg(int(layout));
        ComposeRequest job = request(output);
        job.layout = layout;
        job.corner = InsetCorner::BottomRight;
        qint64 lastDone = 0;
        // Keeps the last progress value: it must end at the full count, not merely come close.
        const ComposeResult result = composeVideo(job, [&](qint64 done, qint64) { lastDone = done; });
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(result.frames, 105);
        EXPECT_EQ(lastDone, 105);

        const Decoded decoded = decode(output);
        ASSERT_EQ(decoded.frames, 105); // 3.5 s at the source's 30 pictures a second
        EXPECT_NEAR(decoded.seconds, 3.5, 1.0 / kFps);
        // The places of front and rear come from the geometry function, so the test follows a
        // change of layout without fixed coordinates.
        const ComposeGeometry geometry = composeGeometry(
            layout, job.corner, true, QSize(kWidth, kHeight), QSize(kWidth, kHeight), QSize(kWidth, kHeight));
        for (int k = 0; k < decoded.frames; ++k) {
            SCOPED_TRACE(k);
            const int front = frameCodeIn(decoded.luma[k], geometry.front);
            EXPECT_EQ(front, frontFrameAt(k));
            if (k < 45) {
                // The rear must show the very number of the front, so a shift of even one picture
                // between the two fails.
                EXPECT_EQ(frameCodeIn(decoded.luma[k], geometry.rear), front);
            } else {
                // The plain panel: even grey, not a picture held from before.
                const auto [mean, spread] = lumaStats(decoded.luma[k], geometry.rear.adjusted(4, 4, -4, -4));
                EXPECT_LT(spread, 40.0);
                EXPECT_NEAR(mean, 60.0, 25.0);
            }
        }
    }
}

TEST_F(VideoComposerTest, TheCaptionIsTheOneDrawnForWhatTheViewerShowsAtThatPicture)
{
    const QString output = folder->path() + QStringLiteral("/caption.mp4");
    // Pictures in the middle of a sample: in the first recording, and in the second near its knock.
    const std::set<int> chosen { 16, 52, 76 };
    const ComposeResult result = composeVideo(request(output));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    const Decoded decoded = decode(output, chosen);
    ASSERT_EQ(decoded.frames, 105);
    // Written out with inset and bottom right because request() sets neither; a change of those
    // defaults would make the caption be sought in the wrong place.
    const ComposeGeometry geometry
        = composeGeometry(ComposeLayout::PictureInPicture, InsetCorner::BottomRight, true,
            QSize(kWidth, kHeight), QSize(kWidth, kHeight), QSize(kWidth, kHeight));

    for (const int k : chosen) {
        SCOPED_TRACE(k);
        const double outputSeconds = k / double(kFps);
        // Adding the 2.5 s start turns output time into time since 08:29:00. Picture 52 is at 1.73
        // s, so 4.23 s, which is past 4 and falls 0.23 s into the second recording.
        const int part = outputSeconds + 2.5 < kPartSeconds ? 0 : 1;
        const double local = outputSeconds + 2.5 - part * kPartSeconds;
        const QString path = fronts[part];
        // What the viewer's telemetry display shows at this play position.
        TRVBlackBoxData store;
        ASSERT_EQ(store.readStreamInformation(QFile::encodeName(path).constData()),
            TRVBlackBoxData::ReadResult::Read);
        QLabel x, y, z, speed, longitude, latitude, hdop, satellites;
        TRVTelemetryDisplay display(
            { &x, &y, &z, &speed, &longitude, &latitude, &hdop, &satellites }, nullptr, nullptr);
        display.handOver(&store);
        // Moves the display to a play position and gathers what its labels then say. Each call
        // changes the labels, so the values of one moment have to be collected before the next
        // call.
        auto captionAt = [&](double seconds, bool impact) {
            // The display takes the position as a share of the recording's length: 3.03 s of 4 s
            // is about 0.76.
            display.updateByPlayPosition(seconds / movieLengthSeconds(path));
            TelemetryReadout shown;
            shown.x = x.text();
            shown.y = y.text();
            shown.z = z.text();
            shown.hasGps = true;
            shown.speed = speed.text();
            shown.latitude = latitude.text();
            shown.longitude = longitude.text();
            // The name gives the recording's start, and the play time is added in whole
            // milliseconds, rounded down.
            const QDateTime camera = cameraClockOfName(path).addMSecs(qint64(std::floor(seconds * 1000)));
            return captionValues(shown, captionTimeText(camera, 9 * 3600), impact);
        };
        // Both chosen pictures of the second recording must bear the marker: one plays before the
        // knock at 1.0 s and one just after it.
        const bool impact = part == 1;
        const CaptionValues expected = captionAt(local, impact);
        EXPECT_TRUE(expected.time.endsWith(QStringLiteral(" UTC+09:00"))) << expected.time.toStdString();
        // A new QImage has undefined contents and the comparison takes in every pixel, so
        // drawCaption has to paint the whole band.
        QImage drawn(geometry.caption.size(), QImage::Format_RGB32);
        drawCaption(&drawn, expected);
        const QImage band = decoded.colour.at(k).copy(geometry.caption);
        const double own = difference(band, drawn);
        EXPECT_LT(own, 10.0); // the encoder blurs thin text a little
        // The neighbouring samples' captions, and the marker's absence, are told apart.
        for (const CaptionValues &other :
            { captionAt(local - 0.1, impact), captionAt(local + 0.1, impact), captionAt(local, !impact) }) {
            // Equal captions would give equal distances and fail the comparison below for a
            // misleading reason.
            ASSERT_NE(other, expected);
            QImage otherImage(geometry.caption.size(), QImage::Format_RGB32);
            drawCaption(&otherImage, other);
            // The right caption must be clearly nearer, not just nearer: with an own distance of
            // 4, the others have to exceed 6.
            EXPECT_LT(own * 1.5, difference(band, otherImage));
        }
    }
}

TEST_F(VideoComposerTest, KeepsTheFrontSoundInStepAcrossTheJoin)
{
    const QString output = folder->path() + QStringLiteral("/sound.mp4");
    const ComposeResult result = composeVideo(request(output));
    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    ASSERT_TRUE(result.hasAudio);
    const Decoded decoded = decode(output);
    ASSERT_TRUE(decoded.hasAudio);
    // Divides the sample count next, so zero has to stop the test here.
    ASSERT_GT(decoded.sampleRate, 0);
    EXPECT_NEAR(double(decoded.sound.size()) / decoded.sampleRate, 3.5, 0.05);
    // Clicks at each whole second of the recordings: 0.5 s, 1.5 s (the second recording's start) and
    // 2.5 s into the output.
    std::vector<double> onsets;
    // Samples since the last loud one. The tone itself passes through zero many times in a click,
    // so a loud sample counts as a new onset only after more than a quarter of a second of quiet.
    int quiet = 0;
    for (std::size_t i = 0; i < decoded.sound.size(); ++i) {
        // A quarter of the click's 0.8 amplitude, which leaves room for the noise that AAC adds
        // around a click.
        if (std::fabs(decoded.sound[i]) > 0.2) {
            if (quiet > decoded.sampleRate / 4)
                onsets.push_back(double(i) / decoded.sampleRate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    // The click at 08:29:06 lies on the end of the range, which isn't included, so there is no
    // fourth one.
    ASSERT_EQ(onsets.size(), 3u);
    const double expected[] = { 0.5, 1.5, 2.5 };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(onsets[i], expected[i], 1.0 / kFps) << i;
}

TEST_F(VideoComposerTest, CancelLeavesNothing)
{
    const QString out = folder->path() + QStringLiteral("/cancelled");
    ASSERT_TRUE(QDir().mkpath(out));
    std::atomic<bool> cancel { false };
    const ComposeResult result = composeVideo(
        request(out + QStringLiteral("/share.mp4")),
        [&](qint64 done, qint64) {
            // By then 10 of the 105 pictures are done, so there is a partial output to clear away.
            // Progress has to report this exact value, or the job would run to its end.
            if (done == 10)
                cancel = true;
        },
        &cancel);
    EXPECT_EQ(result.status, ComposeResult::Status::Cancelled);
    // Hidden entries are listed too, so a leftover temporary file under a dotted name would also
    // be found.
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(VideoComposerTest, AFullDiskFailsWithItsReasonAndLeavesNothing)
{
    TmpfsMount mount;
    QString why;
    const QString out = folder->path() + QStringLiteral("/small");
    // Mounting may not be permitted where the tests run; the test is then skipped with the reason
    // and doesn't count as failed.
    if (!mount.mount(out, QStringLiteral("size=96k"), &why))
        GTEST_SKIP() << why.toStdString();
    const ComposeResult result = composeVideo(request(out + QStringLiteral("/share.mp4")));
    EXPECT_EQ(result.status, ComposeResult::Status::Failed);
    // The system's own text for a full disk has to reach the message; a bare failure status isn't
    // enough.
    EXPECT_TRUE(result.message.contains(QStringLiteral("No space left"))) << result.message.toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(VideoComposerTest, RefusesAnOutputItMayNotReplace)
{
    const QString existing = folder->path() + QStringLiteral("/existing.mp4");
    // Opening for writing creates the file empty, and the temporary QFile closes it at the end of
    // the statement.
    ASSERT_TRUE(QFile(existing).open(QIODevice::WriteOnly));
    ComposeRequest job = request(existing);
    ComposeResult result = composeVideo(job);
    EXPECT_EQ(result.status, ComposeResult::Status::BadInput);
    EXPECT_EQ(QFileInfo(existing).size(), 0);
    // Not a regular file, even when replacing is allowed.
    job.output = folder->path();
    // Stays true for the next case too, so the recording must be refused although replacing is
    // allowed.
    job.replace = true;
    result = composeVideo(job);
    EXPECT_EQ(result.status, ComposeResult::Status::BadInput);
    // A recording of the range itself.
    job.output = fronts.first();
    const qint64 size = QFileInfo(fronts.first()).size();
    result = composeVideo(job);
    EXPECT_EQ(result.status, ComposeResult::Status::BadInput);
    // The source recording has to survive the refused job at its full size.
    EXPECT_EQ(QFileInfo(fronts.first()).size(), size);
    // A range that no recording covers.
    job = request(folder->path() + QStringLiteral("/none.mp4"));
    job.from = clock(9, 0, 0);
    job.to = clock(9, 0, 5);
    result = composeVideo(job);
    EXPECT_EQ(result.status, ComposeResult::Status::BadInput);
    EXPECT_FALSE(QFileInfo::exists(job.output));
}

} // namespace

namespace {

TEST_F(VideoComposerTest, TheToolsExitCodesAndOutput)
{
    const QString card = folder->path() + QStringLiteral("/card");
    const QString out = folder->path() + QStringLiteral("/tool.mp4");
    struct Case
    {
        QStringList args;
        // 2 stands for arguments that can't be used: nothing given, no end, an unknown layout, a
        // refused size or an end before the start. 1 stands for a well-formed request that fails,
        // here for want of recordings.
        int status;
    };
    const QString start = QStringLiteral("2024-05-17 08:29:02");
    const QString end = QStringLiteral("2024-05-17 08:29:06");
    const Case cases[] = {
        { {}, 2 },
        { { card, QStringLiteral("--from"), start, out }, 2 },
        { { card, QStringLiteral("--from"), start, QStringLiteral("--to"), end, out,
              QStringLiteral("--layout"), QStringLiteral("grid") },
            2 },
        { { card, QStringLiteral("--from"), start, QStringLiteral("--to"), end, out, QStringLiteral("--size"),
              QStringLiteral("12x9") },
            2 },
        { { card, QStringLiteral("--from"), end, QStringLiteral("--to"), start, out }, 2 },
        { { card, QStringLiteral("--from"), QStringLiteral("2024-05-17 09:00:00"), QStringLiteral("--to"),
              QStringLiteral("2024-05-17 09:00:05"), out },
            1 },
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.args.join(QLatin1Char(' ')).toStdString());
        QString err;
        EXPECT_EQ(
            runProgram(toolPath(), QStringList { QStringLiteral("compose") } + entry.args, nullptr, &err),
            entry.status)
            << err.toStdString();
        // Checked after each case, which also leaves the path free for the successful run below.
        EXPECT_FALSE(QFileInfo::exists(out));
    }

    QString stdOut;
    QString err;
    // A range of 4 s, two from each recording, so 120 pictures at 30 a second. The rear is missing
    // from 08:29:04 on, which must be reported on stderr without failing the run.
    const QStringList good { QStringLiteral("compose"), card, QStringLiteral("--from"), start,
        QStringLiteral("--to"), end, out, QStringLiteral("--size"), QStringLiteral("320x180") };
    ASSERT_EQ(runProgram(toolPath(), good, &stdOut, &err), 0) << err.toStdString();
    EXPECT_TRUE(stdOut.contains(QStringLiteral("120 frames\t320x180\twith sound"))) << stdOut.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("composing"))); // no progress when stderr is not a terminal
    EXPECT_TRUE(err.contains(QStringLiteral("no rear recording from"))) << err.toStdString();
    const Decoded decoded = decode(out);
    EXPECT_EQ(decoded.frames, 120);
    // Measured on the decoded picture, so the printed size alone can't satisfy the test.
    EXPECT_EQ(decoded.luma.front().size(), QSize(320, 180));
    // An existing output is kept unless --force is given.
    const qint64 size = QFileInfo(out).size();
    // Without --force this fails with 1, not 2: the arguments are in order and the existing file
    // is the obstacle. Leaving out the caption asks for a different video, so an overwrite would
    // likely show in the size.
    EXPECT_EQ(
        runProgram(toolPath(), good + QStringList { QStringLiteral("--no-caption") }, nullptr, &err), 1);
    EXPECT_EQ(QFileInfo(out).size(), size);
    EXPECT_EQ(
        runProgram(toolPath(),
            good + QStringList { QStringLiteral("--no-caption"), QStringLiteral("--force") }, nullptr, &err),
        0)
        << err.toStdString();
}

} // namespace
