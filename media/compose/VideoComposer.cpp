/*
 * Renders a range of the camera's clock into one MP4 with H.264 pictures and, where the front has
 * it, AAC sound. composeVideo probes the recordings, then asks a ChannelReader per channel for the
 * picture at each output time, has Painter place it in a 4:2:0 frame and hands that to Output. The
 * front reader also pushes the sound it meets into Output through AudioLine, so sound advances
 * with the pictures. Output times are microseconds from the start of the range. The front reader
 * must finish before the output does, and the result gets its real name only after the file is
 * closed.
 */
#include "VideoComposer.h"

#include "AvHandles.h"
#include "ComposeCaption.h"
#include "ImpactDetection.h"
#include "MovieLength.h"
#include "TRVBlackBoxData.h"
#include "TRVMedia.h"
#include "TelemetryReadout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Microseconds in a second. It equals FFmpeg's AV_TIME_BASE, so a container's duration can be
// divided by it directly.
constexpr int64_t kMicro = 1000000;
// An impact shows its marker from this long before its first sample to this long after it.
constexpr double kImpactNearSeconds = 2.0;

QString avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The close and free functions that take the address of a pointer also set it to null; here that
// touches only the deleter's own parameter, which is enough because unique_ptr drops its copy
// itself.
struct FormatCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using InputFormat = std::unique_ptr<AVFormatContext, FormatCloser>;
struct CodecCloser
{
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
struct FrameFree
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;
struct SwrFree
{
    void operator()(SwrContext *context) const { swr_free(&context); }
};
struct SwsFree
{
    void operator()(SwsContext *context) const { sws_freeContext(context); }
};
struct FifoFree
{
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};

// The context goes to out before its streams are examined, so when that step fails the file is
// still closed with out. A failed avformat_open_input frees its context itself and leaves out as
// it was.
bool openInput(const QString &path, InputFormat *out, QString *error)
{
    AVFormatContext *context = nullptr;
    int rc = avformat_open_input(&context, nativePath(path).constData(), nullptr, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, avError(rc));
        return false;
    }
    out->reset(context);
    rc = avformat_find_stream_info(context, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, avError(rc));
        return false;
    }
    return true;
}

// The decoder is moved to out only once it is open, so on failure out keeps what it held and the
// half-made context is freed here.
bool openDecoder(AVStream *stream, int threads, Codec *out, QString *error, const QString &path)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        *error = QStringLiteral("%1: no decoder for its %2 stream")
                     .arg(path, QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id)));
        return false;
    }
    Codec context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        *error = QStringLiteral("%1: cannot set up its decoder").arg(path);
        return false;
    }
    context->pkt_timebase = stream->time_base;
    // Threads are given to pictures only. Frame threading makes the decoder hold back several
    // pictures, which is why decodeNext keeps feeding packets until one comes out and drains the
    // decoder at the end of the file.
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        context->thread_count = threads;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    const int rc = avcodec_open2(context.get(), codec, nullptr);
    if (rc < 0) {
        *error = QStringLiteral("%1: cannot open its decoder: %2").arg(path, avError(rc));
        return false;
    }
    *out = std::move(context);
    return true;
}

// What the header of one recording says, read before any output is made.
struct PartInfo
{
    QString path;
    int64_t offsetUs = 0; // start on the output's time line
    // The stretch this recording may fill. It is shortened by the part's cut and by the next
    // recording's start, while lengthSeconds keeps the full length so that telemetry positions
    // keep their scale.
    int64_t lengthUs = 0;
    double lengthSeconds = 0; // the length the viewer's positions are fractions of
    int width = 0;
    int height = 0;
    AVRational frameRate { 0, 1 };
    bool hasAudio = false;
    int sampleRate = 0;
    AVChannelLayout layout {};
    QDateTime start;
    TrackZone zone;
    // Telemetry, read only for the front (or the rear where there is no front).
    std::shared_ptr<TRVBlackBoxData> telemetry;
    // Seconds from the start of this recording, not of the range, to match the local time the
    // caption loop compares them with.
    QVector<double> impactSeconds;
};

bool probePart(const ComposePart &part, const QDateTime &from, PartInfo *info, QString *error)
{
    InputFormat input;
    if (!openInput(part.path, &input, error))
        return false;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        *error = QStringLiteral("%1 holds no picture").arg(part.path);
        return false;
    }
    AVStream *stream = input->streams[video];
    info->path = part.path;
    info->start = part.start;
    info->width = stream->codecpar->width;
    info->height = stream->codecpar->height;
    info->frameRate = av_guess_frame_rate(input.get(), stream, nullptr);
    if (info->width <= 0 || info->height <= 0 || info->frameRate.num <= 0 || info->frameRate.den <= 0) {
        *error = QStringLiteral("%1: its picture size or frame rate cannot be read").arg(part.path);
        return false;
    }
    // Negative for a recording that began before the range: one started at 08:29:30 for a range
    // from 08:29:40 gets -10000000, and its first ten seconds are passed over.
    info->offsetUs = from.msecsTo(part.start) * 1000;
    const double movie = movieLengthSeconds(part.path);
    const double container = input->duration > 0 ? double(input->duration) / kMicro : 0.0;
    // Telemetry positions follow the movie header when it can be read, but the stretch takes the
    // longer of the two lengths, so pictures beyond the header's length are still reached. With
    // 60.0 s in the header and 60.03 s in the container, positions are fractions of 60.0 while the
    // stretch is 60030000 microseconds.
    info->lengthSeconds = movie > 0 ? movie : container;
    info->lengthUs = int64_t(std::llround(std::max(movie, container) * kMicro));
    if (info->lengthUs <= 0) {
        *error = QStringLiteral("%1: its length cannot be read").arg(part.path);
        return false;
    }
    // The cut is counted from the recording's own start; a negative value means none.
    if (part.untilMs >= 0)
        info->lengthUs = std::min<int64_t>(info->lengthUs, part.untilMs * 1000);
    const int audio = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    // Sound without a sample rate or a decoder counts as no sound, so it does not stop the video
    // from being made.
    if (audio >= 0 && input->streams[audio]->codecpar->sample_rate > 0
        && avcodec_find_decoder(input->streams[audio]->codecpar->codec_id)) {
        info->hasAudio = true;
        info->sampleRate = input->streams[audio]->codecpar->sample_rate;
        av_channel_layout_copy(&info->layout, &input->streams[audio]->codecpar->ch_layout);
        // A bare channel count says nothing about the speakers; the usual layout for that count
        // gives the encoder and the resampler something definite to work with.
        if (info->layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&info->layout, std::max(1, info->layout.nb_channels));
    }
    return true;
}

// Telemetry that cannot be read leaves empty data rather than an error, so the video is still
// made. The caption loop dereferences the pointer set here, so this has to run for each captioned
// part before the pictures start.
void readTelemetry(PartInfo *info)
{
    info->telemetry = std::make_shared<TRVBlackBoxData>();
    if (info->telemetry->readStreamInformation(QFile::encodeName(info->path).constData())
        != TRVBlackBoxData::ReadResult::Read)
        info->telemetry->clear();
    const std::vector<TRVGSensor> &samples = info->telemetry->gSensors();
    // An impact's place among the samples becomes a fraction of the recording, then seconds: a
    // fraction of 0.25 in a 60 s recording gives 15.
    for (const TRVImpact &impact : findImpacts(samples))
        info->impactSeconds << impactPosition(impact.index, qsizetype(samples.size())) * info->lengthSeconds;
}

// Receives the front recording's sound, placed on the output's time line by sample number.
class AudioLine
{
public:
    virtual ~AudioLine() = default;
    // The sample number counts from the start of the range at sampleRate() and may be negative for
    // sound before it. The data is planar float with one plane per channel of layout(), and is
    // freed by the caller after the call, so an implementation has to copy what it keeps.
    virtual bool push(int64_t firstSample, const uint8_t *const *data, int count) = 0;
    virtual int sampleRate() const = 0;
    virtual const AVChannelLayout &layout() const = 0;
};

// The pictures of one channel over the output's time line, decoded in order from its recordings.
class ChannelReader
{
public:
    // The parts are held by reference, so the vector must outlive the reader and stay unchanged. A
    // null audio means that no sound is decoded.
    ChannelReader(const QVector<PartInfo> &parts, int threads, AudioLine *audio)
        : m_parts(parts)
        , m_threads(threads)
        , m_audio(audio)
    { }

    QString error() const { return m_error; }

    // The picture shown at output time t (the one nearest it, within a frame); null where no
    // recording of the channel covers t. False on a read or decode failure.
    bool pictureAt(int64_t tUs, const AVFrame **picture, int *partIndex)
    {
        *picture = nullptr;
        // The index is reported even if no picture comes of it, so the caption can still follow a
        // recording whose pictures end early.
        const int index = partAt(tUs);
        if (partIndex)
            *partIndex = index;
        if (index < 0)
            return true;
        // Opening happens only on a change of recording. Within one recording the reader only
        // moves forward, so t must not go back between calls.
        if (index != m_part && !openPart(index, tUs - m_parts[index].offsetUs))
            return false;
        const int64_t local = tUs - m_parts[index].offsetUs;
        // The next picture becomes the current one once it lies no more than half a frame after t.
        // At 30 frames per second and a local time of 100000 the limit is 116666: a picture at
        // 99999 is taken and the one at 133332 waits in m_next.
        const int64_t half = m_frameUs / 2;
        while (true) {
            if (!m_haveNext) {
                if (m_eof)
                    break;
                if (!decodeNext())
                    return false;
                if (!m_haveNext)
                    break;
            }
            if (m_nextUs > local + half)
                break;
            // Swapping avoids copying a picture; the old one becomes the buffer of the next
            // decode, which releases its content first.
            std::swap(m_current, m_next);
            m_currentUs = m_nextUs;
            m_haveCurrent = true;
            m_haveNext = false;
        }
        if (!m_haveCurrent) {
            // Before the recording's first picture: that picture when it is within a frame.
            if (m_haveNext && m_nextUs - local <= m_frameUs)
                *picture = m_next.get();
            return true;
        }
        // The last picture is held for one and a half frames, 49999 microseconds at 30 per second,
        // to bridge rounding at the end. A hole in the middle of a file is different: there the
        // current picture stays until the next one is due.
        if (m_eof && !m_haveNext && local > m_currentUs + m_frameUs + half)
            return true; // the recording ended before its stated length
        *picture = m_current.get();
        return true;
    }

    // The rest of the open recording's sound, once its pictures are no longer needed.
    bool finish()
    {
        // Sound packets can lie in the file behind the last picture that was asked for, and
        // closing without reading on would lose them.
        if (m_part >= 0 && m_audio && !drainAudio())
            return false;
        close();
        return true;
    }

private:
    int partAt(int64_t tUs) const
    {
        // The current one while it covers t, so a recording that overlaps the next one plays out.
        if (m_part >= 0 && covers(m_part, tUs))
            return m_part;
        for (int i = 0; i < m_parts.size(); ++i)
            if (covers(i, tUs))
                return i;
        return -1;
    }

    // The end is exclusive, so at the moment one recording ends and the next begins only the later
    // one matches.
    bool covers(int i, int64_t tUs) const
    {
        return tUs >= m_parts[i].offsetUs && tUs < m_parts[i].offsetUs + m_parts[i].lengthUs;
    }

    // The frames and the packet are kept for the next recording and only the flags that call them
    // valid are cleared. The resampler has to go, since the next recording's sound may have
    // another format.
    void close()
    {
        m_decoder.reset();
        m_audioDecoder.reset();
        m_input.reset();
        m_resampler.reset();
        m_part = -1;
        m_haveCurrent = m_haveNext = m_eof = false;
    }

    bool openPart(int index, int64_t localUs)
    {
        // Must come before close(): decodeAudio still needs the open file, its decoder and the old
        // part's offset.
        if (m_part >= 0 && m_audio && !drainAudio())
            return false;
        close();
        const PartInfo &part = m_parts[index];
        if (!openInput(part.path, &m_input, &m_error))
            return false;
        m_video = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_video < 0) {
            m_error = QStringLiteral("%1 holds no picture").arg(part.path);
            return false;
        }
        if (!openDecoder(m_input->streams[m_video], m_threads, &m_decoder, &m_error, part.path))
            return false;
        m_audioStream = -1;
        if (m_audio && part.hasAudio) {
            m_audioStream = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_AUDIO, -1, m_video, nullptr, 0);
            if (m_audioStream >= 0
                && !openDecoder(m_input->streams[m_audioStream], 1, &m_audioDecoder, &m_error, part.path))
                return false;
        }
        // The demuxer then drops the packets of the other streams instead of handing them over.
        for (unsigned i = 0; i < m_input->nb_streams; ++i)
            if (int(i) != m_video && int(i) != m_audioStream)
                m_input->streams[i]->discard = AVDISCARD_ALL;
        AVStream *stream = m_input->streams[m_video];
        // The length of one picture, rounded: 25 per second gives 40000 and 30000/1001 gives
        // 33367.
        m_frameUs = av_rescale(kMicro, part.frameRate.den, part.frameRate.num);
        // A stream may start at a time other than zero. Taking its start off each picture's time,
        // and adding it to a seek target, keeps local time at zero for the first picture.
        m_videoStartUs = stream->start_time == AV_NOPTS_VALUE
            ? 0
            : av_rescale_q(stream->start_time, stream->time_base, AVRational { 1, int(kMicro) });
        // Going backward lands on a keyframe at or before the target, since decoding cannot begin
        // between keyframes; pictureAt then decodes forward and passes over the pictures before t.
        // A start within the first frame needs no seek.
        if (localUs > m_frameUs) {
            const int64_t target
                = av_rescale_q(localUs + m_videoStartUs, AVRational { 1, int(kMicro) }, stream->time_base);
            const int rc = av_seek_frame(m_input.get(), m_video, target, AVSEEK_FLAG_BACKWARD);
            if (rc < 0) {
                m_error = QStringLiteral("cannot seek in %1: %2").arg(part.path, avError(rc));
                return false;
            }
        }
        if (!m_current)
            m_current.reset(av_frame_alloc());
        if (!m_next)
            m_next.reset(av_frame_alloc());
        if (!m_packet)
            m_packet.reset(av_packet_alloc());
        if (!m_audioFrame)
            m_audioFrame.reset(av_frame_alloc());
        // Set last, so after a failed opening the reader still counts as having no recording open.
        m_part = index;
        return true;
    }

    int64_t pictureUs(const AVFrame *frame) const
    {
        AVStream *stream = m_input->streams[m_video];
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            pts = frame->pts;
        // A picture without any time is taken to follow the current one by a frame, which keeps
        // the times rising.
        if (pts == AV_NOPTS_VALUE)
            return m_currentUs + m_frameUs;
        return av_rescale_q(pts, stream->time_base, AVRational { 1, int(kMicro) }) - m_videoStartUs;
    }

    // Decodes the next picture into m_next; at the end of the file sets m_eof instead.
    bool decodeNext()
    {
        while (true) {
            // The decoder is asked before it is fed: one packet may give no picture yet, or
            // several may be waiting. EAGAIN is the normal sign that it needs another packet.
            int rc = avcodec_receive_frame(m_decoder.get(), m_next.get());
            if (rc == 0) {
                m_nextUs = pictureUs(m_next.get());
                m_haveNext = true;
                return true;
            }
            if (rc == AVERROR_EOF) {
                m_eof = true;
                return true;
            }
            if (rc != AVERROR(EAGAIN)) {
                m_error = QStringLiteral("cannot decode %1: %2").arg(m_parts[m_part].path, avError(rc));
                return false;
            }
            rc = av_read_frame(m_input.get(), m_packet.get());
            if (rc == AVERROR_EOF) {
                // A null packet starts draining. The loop goes on to collect the pictures the
                // decoder held back, and only its AVERROR_EOF sets m_eof; stopping here would lose
                // the last pictures of the file.
                avcodec_send_packet(m_decoder.get(), nullptr);
                if (m_audioDecoder && !decodeAudio(nullptr))
                    return false;
                continue;
            }
            if (rc < 0) {
                m_error = QStringLiteral("cannot read %1: %2").arg(m_parts[m_part].path, avError(rc));
                return false;
            }
            bool ok = true;
            if (m_packet->stream_index == m_video) {
                rc = avcodec_send_packet(m_decoder.get(), m_packet.get());
                // A packet with invalid data is passed over, so damage inside a recording costs
                // some pictures and not the whole video.
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
                    m_error = QStringLiteral("cannot decode %1: %2").arg(m_parts[m_part].path, avError(rc));
                    ok = false;
                }
            } else if (m_packet->stream_index == m_audioStream) {
                ok = decodeAudio(m_packet.get());
            }
            av_packet_unref(m_packet.get());
            if (!ok)
                return false;
        }
    }

    // Reads on to the end of the file and drops the picture packets. Sound beyond the range does
    // no harm, because Output::push takes no more than the length it was given.
    bool drainAudio()
    {
        if (!m_audioDecoder || !m_input)
            return true;
        while (true) {
            const int rc = av_read_frame(m_input.get(), m_packet.get());
            if (rc == AVERROR_EOF)
                return decodeAudio(nullptr);
            if (rc < 0) {
                m_error = QStringLiteral("cannot read %1: %2").arg(m_parts[m_part].path, avError(rc));
                return false;
            }
            const bool ok = m_packet->stream_index != m_audioStream || decodeAudio(m_packet.get());
            av_packet_unref(m_packet.get());
            if (!ok)
                return false;
        }
    }

    bool decodeAudio(const AVPacket *packet)
    {
        int rc = avcodec_send_packet(m_audioDecoder.get(), packet);
        if (rc < 0 && rc != AVERROR_EOF && rc != AVERROR_INVALIDDATA)
            return true; // a broken sound packet costs its sound only
        AVStream *stream = m_input->streams[m_audioStream];
        const int64_t streamStart = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        while ((rc = avcodec_receive_frame(m_audioDecoder.get(), m_audioFrame.get())) == 0) {
            AVFrame *frame = m_audioFrame.get();
            // Made from the first decoded frame, as that carries the format actually delivered,
            // and kept for the rest of the recording. It converts to planar float at the output's
            // rate and layout, so recordings with different sound can share one track.
            if (!m_resampler) {
                SwrContext *context = nullptr;
                if (swr_alloc_set_opts2(&context, const_cast<AVChannelLayout *>(&m_audio->layout()),
                        AV_SAMPLE_FMT_FLTP, m_audio->sampleRate(), &frame->ch_layout,
                        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr)
                        < 0
                    || swr_init(context) < 0) {
                    swr_free(&context);
                    m_error = QStringLiteral("%1: its sound cannot be converted").arg(m_parts[m_part].path);
                    return false;
                }
                m_resampler.reset(context);
            }
            int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = frame->pts;
            const int64_t localUs = pts == AV_NOPTS_VALUE
                ? 0
                : av_rescale_q(pts - streamStart, stream->time_base, AVRational { 1, int(kMicro) });
            // Places the frame on the output's line. With an offset of -10 s and a local time of
            // 12.5 s at 48000 Hz it begins at sample 120000; a negative result lies before the
            // range and is skipped by push.
            const int64_t first
                = av_rescale(m_parts[m_part].offsetUs + localUs, m_audio->sampleRate(), kMicro);
            // An upper bound that includes samples still held in the resampler from earlier
            // frames; the number really converted is count.
            const int room = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
            if (room > 0) {
                uint8_t **converted = nullptr;
                if (av_samples_alloc_array_and_samples(
                        &converted, nullptr, m_audio->layout().nb_channels, room, AV_SAMPLE_FMT_FLTP, 0)
                    < 0) {
                    m_error = QStringLiteral("out of memory");
                    return false;
                }
                const int count = swr_convert(m_resampler.get(), converted, room,
                    const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
                const bool ok = count <= 0 || m_audio->push(first, converted, count);
                // All planes lie in one allocation that starts at the first pointer, so two frees
                // release the samples and then the array of pointers.
                av_freep(&converted[0]);
                av_freep(&converted);
                if (!ok)
                    return false;
            }
            av_frame_unref(frame);
        }
        // A drained decoder refuses further packets until it is flushed. decodeNext may already
        // have drained it at the end of the file, and drainAudio drains it once more when the
        // recording is left.
        if (rc == AVERROR_EOF)
            avcodec_flush_buffers(m_audioDecoder.get());
        return true;
    }

    const QVector<PartInfo> &m_parts;
    int m_threads = 1;
    AudioLine *m_audio = nullptr;
    QString m_error;

    InputFormat m_input;
    Codec m_decoder;
    Codec m_audioDecoder;
    std::unique_ptr<SwrContext, SwrFree> m_resampler;
    Packet m_packet;
    // The picture on show; m_next holds the first decoded one that is still too late for it. Each
    // counts only while its flag is set, since the frames outlive a recording.
    Frame m_current;
    Frame m_next;
    Frame m_audioFrame;
    int m_part = -1;
    int m_video = -1;
    int m_audioStream = -1;
    int64_t m_frameUs = 33333;
    int64_t m_videoStartUs = 0;
    int64_t m_currentUs = 0;
    int64_t m_nextUs = 0;
    bool m_haveCurrent = false;
    bool m_haveNext = false;
    bool m_eof = false;
};

// Rounds down to an even number of at least 2: 7 gives 6 and 1 gives 2. The colour planes of 4:2:0
// have half the width and height, so odd sizes would not line up.
int even(int value)
{
    return std::max(2, value / 2 * 2);
}

// Scales pictures and images into regions of the output picture.
class Painter
{
public:
    ~Painter()
    {
        for (auto &entry : m_contexts)
            sws_freeContext(entry.second);
    }

    // Scales src into the region of dst (even position and size).
    void picture(const AVFrame *src, AVFrame *dst, const QRect &region)
    {
        uint8_t *planes[4] = {};
        int strides[4] = {};
        target(dst, region, planes, strides);
        const AVPixelFormat format = AVPixelFormat(src->format);
        // A plain copy avoids the scaler. The caption band takes this path on each picture, as do
        // recordings shown at their own size.
        if (src->width == region.width() && src->height == region.height()
            && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P)) {
            // Same size and layout: a copy (the full-range flag is the only difference of J).
            av_image_copy(planes, strides, const_cast<const uint8_t **>(src->data), src->linesize,
                AV_PIX_FMT_YUV420P, region.width(), region.height());
            return;
        }
        SwsContext *context = contextFor(src->width, src->height, format, region.size());
        sws_scale(context, src->data, src->linesize, 0, src->height, planes, strides);
    }

    // An image (RGB32) of the region's size into the region of dst.
    void image(const QImage &image, AVFrame *dst, const QRect &region)
    {
        uint8_t *planes[4] = {};
        int strides[4] = {};
        target(dst, region, planes, strides);
        // Qt's RGB32 lies in memory as blue, green, red and an unused byte on a little-endian
        // machine, which is the order FFmpeg calls BGRA.
        SwsContext *context = contextFor(image.width(), image.height(), AV_PIX_FMT_BGRA, region.size());
        const uint8_t *source[4] = { image.constBits(), nullptr, nullptr, nullptr };
        const int sourceStride[4] = { int(image.bytesPerLine()), 0, 0, 0 };
        sws_scale(context, source, sourceStride, 0, image.height(), planes, strides);
    }

    // Black in limited-range video is luma 16 with both colour planes at their middle, 128; zeros
    // there would show as green. This matches the range Output sets on the encoder.
    static void fillBlack(AVFrame *dst)
    {
        for (int y = 0; y < dst->height; ++y)
            std::memset(dst->data[0] + y * dst->linesize[0], 16, size_t(dst->width));
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < dst->height / 2; ++y)
                std::memset(dst->data[plane] + y * dst->linesize[plane], 128, size_t(dst->width / 2));
    }

private:
    static void target(AVFrame *dst, const QRect &region, uint8_t *planes[4], int strides[4])
    {
        // Offsets into the colour planes are half those of luma: a region at (960, 540) starts at
        // row 540, column 960 in luma and at row 270, column 480 in the others. An odd position
        // would shift colour against brightness.
        planes[0] = dst->data[0] + region.y() * dst->linesize[0] + region.x();
        planes[1] = dst->data[1] + region.y() / 2 * dst->linesize[1] + region.x() / 2;
        planes[2] = dst->data[2] + region.y() / 2 * dst->linesize[2] + region.x() / 2;
        for (int i = 0; i < 3; ++i)
            strides[i] = dst->linesize[i];
    }

    SwsContext *contextFor(int width, int height, AVPixelFormat format, const QSize &size)
    {
        // Setting up a scaler is costly and the same few shapes come back for each picture, so one
        // is kept per combination of source size, source format and target size until the painter
        // goes.
        const auto key = std::make_tuple(width, height, int(format), size.width(), size.height());
        auto found = m_contexts.find(key);
        if (found != m_contexts.end())
            return found->second;
        SwsContext *context = sws_getContext(width, height, format, size.width(), size.height(),
            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        m_contexts.emplace(key, context);
        return context;
    }

    std::map<std::tuple<int, int, int, int, int>, SwsContext *> m_contexts;
};

// The largest rectangle of the aspect of size that fits in box, centred, on even pixels.
QRect fitted(const QSize &size, const QRect &box)
{
    QSize scaled = size.scaled(box.size(), Qt::KeepAspectRatio);
    scaled = QSize(even(scaled.width()), even(scaled.height()));
    // Dividing by 4 and doubling halves the free space and makes it even in one step. A 1920x1080
    // picture in a 960x1004 box becomes 960x540 with 464 rows free, and so starts 232 rows down.
    const int x = box.x() + (box.width() - scaled.width()) / 4 * 2;
    const int y = box.y() + (box.height() - scaled.height()) / 4 * 2;
    return QRect(QPoint(x, y), scaled);
}

// Encodes pictures and sound and writes them into the MP4. The order of calls is open,
// setAudioLength when there is sound, then writePicture and push in step with each other, and
// finish last. Pictures are numbered by the caller, while sound is placed by counting samples,
// with silence filling the gaps. Without a successful finish the destructor still closes the file,
// but what was written is not a complete movie.
class Output : public AudioLine
{
public:
    ~Output() override
    {
        if (m_context) {
            // Freeing the context does not close its file, so that is done first. finish clears
            // m_opened once it has closed the file itself.
            if (m_context->pb && m_opened)
                avio_closep(&m_context->pb);
            avformat_free_context(m_context);
        }
    }

    bool open(const QString &path, const QSize &size, AVRational frameRate, const PartInfo *audioFormat,
        const ComposeRequest &request, QString *error)
    {
        m_path = path;
        int rc = avformat_alloc_output_context2(&m_context, nullptr, "mp4", nativePath(path).constData());
        if (rc < 0 || !m_context) {
            *error = QStringLiteral("cannot make the MP4 writer: ") + avError(rc);
            return false;
        }
        const AVCodec *h264 = avcodec_find_encoder_by_name("libx264");
        if (!h264) {
            *error = QStringLiteral("the H.264 encoder (libx264) is not available");
            return false;
        }
        m_video.reset(avcodec_alloc_context3(h264));
        m_video->width = size.width();
        m_video->height = size.height();
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one picture, so a picture's pts is simply its number.
        m_video->time_base = av_inv_q(frameRate);
        m_video->framerate = frameRate;
        // A keyframe at least every two seconds, which keeps seeking quick: 30000/1001 per second
        // gives 59.94, rounded to 60.
        m_video->gop_size = std::max(1, int(std::lround(av_q2d(frameRate) * 2)));
        m_video->thread_count = std::max(1, request.encoderThreads);
        m_video->color_range = AVCOL_RANGE_MPEG;
        m_video->sample_aspect_ratio = AVRational { 1, 1 };
        // MP4 keeps the codec's parameters in its header rather than in the stream, and the
        // encoder has to know this before it is opened.
        if (m_context->oformat->flags & AVFMT_GLOBALHEADER)
            m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary *options = nullptr;
        av_dict_set(&options, "preset", request.preset.toUtf8().constData(), 0);
        av_dict_set(&options, "profile", "high", 0);
        av_dict_set(&options, "crf", "23", 0);
        rc = avcodec_open2(m_video.get(), h264, &options);
        // Opening leaves the options it did not use in the dictionary, so it is freed on success
        // and failure alike.
        av_dict_free(&options);
        if (rc < 0) {
            *error = QStringLiteral("cannot start the H.264 encoder: ") + avError(rc);
            return false;
        }
        m_videoStream = avformat_new_stream(m_context, nullptr);
        // Has to follow the opening of the encoder, since only then do the header bytes exist that
        // the track needs.
        if (!m_videoStream || avcodec_parameters_from_context(m_videoStream->codecpar, m_video.get()) < 0) {
            *error = QStringLiteral("cannot add the picture track");
            return false;
        }
        m_videoStream->time_base = m_video->time_base;
        m_videoStream->avg_frame_rate = frameRate;

        if (audioFormat) {
            const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!aac) {
                *error = QStringLiteral("the AAC encoder is not available");
                return false;
            }
            m_audio.reset(avcodec_alloc_context3(aac));
            m_audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
            m_audio->sample_rate = audioFormat->sampleRate;
            av_channel_layout_copy(&m_audio->ch_layout, &audioFormat->layout);
            // More than two channels are mixed down to stereo. The reader converts to layout(), so
            // the mixing happens in its resampler and the FIFO only ever holds this layout.
            if (m_audio->ch_layout.nb_channels > 2)
                av_channel_layout_default(&m_audio->ch_layout, 2);
            m_audio->bit_rate = 128000;
            // One tick is one sample, so the sound's pts is a running sample count.
            m_audio->time_base = AVRational { 1, audioFormat->sampleRate };
            if (m_context->oformat->flags & AVFMT_GLOBALHEADER)
                m_audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            rc = avcodec_open2(m_audio.get(), aac, nullptr);
            if (rc < 0) {
                *error = QStringLiteral("cannot start the AAC encoder: ") + avError(rc);
                return false;
            }
            m_audioStream = avformat_new_stream(m_context, nullptr);
            if (!m_audioStream
                || avcodec_parameters_from_context(m_audioStream->codecpar, m_audio.get()) < 0) {
                *error = QStringLiteral("cannot add the sound track");
                return false;
            }
            m_audioStream->time_base = m_audio->time_base;
            // The 4096 samples are only the initial room; writing to the FIFO enlarges it when
            // needed.
            m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, m_audio->ch_layout.nb_channels, 4096));
            m_audioFrame.reset(av_frame_alloc());
        }
        m_packet.reset(av_packet_alloc());

        rc = avio_open(&m_context->pb, nativePath(path).constData(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            *error = QStringLiteral("cannot write %1: %2").arg(path, avError(rc));
            return false;
        }
        m_opened = true;
        AVDictionary *muxOptions = nullptr;
        // The index first, so that phones and browsers start playing before the whole file is there.
        av_dict_set(&muxOptions, "movflags", "+faststart", 0);
        rc = avformat_write_header(m_context, &muxOptions);
        av_dict_free(&muxOptions);
        if (rc < 0) {
            *error = writeError(rc);
            return false;
        }
        return true;
    }

    // Must be set before the first push: the length starts at zero, and push drops whatever goes
    // beyond it.
    void setAudioLength(int64_t samples) { m_audioTotal = samples; }
    bool hasAudio() const { return bool(m_audio); }
    int sampleRate() const override { return m_audio ? m_audio->sample_rate : 0; }
    // Valid only when there is a sound encoder, unlike sampleRate(); composeVideo hands this
    // object to a reader only if hasAudio().
    const AVChannelLayout &layout() const override { return m_audio->ch_layout; }
    QString error() const { return m_error; }

    bool push(int64_t firstSample, const uint8_t *const *data, int count) override
    {
        // A few milliseconds of difference between the recordings' clocks are not a gap.
        const int64_t slack = m_audio->sample_rate / 100;
        // At 48000 Hz the slack is 480 samples. With 96000 written, a block at 100000 is preceded
        // by 4000 samples of silence, one at 95000 loses its first 1000, and one at 96300 is
        // simply appended. Sound from before the range has a negative number and is skipped in the
        // same way.
        int skip = 0;
        if (firstSample > m_audioWritten + slack) {
            if (!pushSilence(firstSample - m_audioWritten))
                return false;
        } else if (firstSample < m_audioWritten - slack) {
            skip = int(std::min<int64_t>(count, m_audioWritten - firstSample));
        }
        // Sound past the end of the range is dropped without an error, so the track does not
        // outgrow the length that was set.
        const int64_t room = m_audioTotal - m_audioWritten;
        const int take = int(std::min<int64_t>(count - skip, room));
        if (take <= 0)
            return true;
        const int channels = m_audio->ch_layout.nb_channels;
        void *planes[AV_NUM_DATA_POINTERS] = {};
        for (int c = 0; c < channels; ++c)
            planes[c] = const_cast<uint8_t *>(data[c]) + skip * int(sizeof(float));
        if (av_audio_fifo_write(m_fifo.get(), planes, take) < take) {
            m_error = QStringLiteral("out of memory");
            return false;
        }
        // Counts what has gone into the FIFO, while m_audioEncoded counts what has left it for the
        // encoder; the difference is what is still waiting.
        m_audioWritten += take;
        return encodeAudio(false);
    }

    bool writePicture(AVFrame *frame) { return send(m_video.get(), m_videoStream, frame); }

    bool finish()
    {
        if (m_audio) {
            // Recordings may end before the range does or have no sound near its end. Silence
            // brings the track to the full length before the FIFO and then both encoders are
            // emptied, and the trailer can only follow the last packet.
            if (m_audioWritten < m_audioTotal && !pushSilence(m_audioTotal - m_audioWritten))
                return false;
            if (!encodeAudio(true) || !send(m_audio.get(), m_audioStream, nullptr))
                return false;
        }
        if (!send(m_video.get(), m_videoStream, nullptr))
            return false;
        int rc = av_write_trailer(m_context);
        if (rc < 0) {
            m_error = writeError(rc);
            return false;
        }
        // Buffered data may reach the disk only now, so a full disk can first show here and the
        // result has to be checked.
        rc = avio_closep(&m_context->pb);
        m_opened = false;
        if (rc < 0) {
            m_error = writeError(rc);
            return false;
        }
        return true;
    }

private:
    QString writeError(int rc) const
    {
        return QStringLiteral("cannot write %1: %2").arg(m_path, avError(rc));
    }

    // Fills in blocks of up to 1024 samples, so 3000 go as 1024, 1024 and 952. The planes can all
    // point at one block of zeros, and encoding after each block keeps the FIFO small however long
    // the gap is.
    bool pushSilence(int64_t samples)
    {
        samples = std::min(samples, m_audioTotal - m_audioWritten);
        const int channels = m_audio->ch_layout.nb_channels;
        std::vector<float> zeros(1024, 0.0f);
        void *planes[AV_NUM_DATA_POINTERS] = {};
        for (int c = 0; c < channels; ++c)
            planes[c] = zeros.data();
        while (samples > 0) {
            const int take = int(std::min<int64_t>(samples, 1024));
            if (av_audio_fifo_write(m_fifo.get(), planes, take) < take) {
                m_error = QStringLiteral("out of memory");
                return false;
            }
            samples -= take;
            m_audioWritten += take;
            if (!encodeAudio(false))
                return false;
        }
        return true;
    }

    bool encodeAudio(bool all)
    {
        const int frameSize = m_audio->frame_size > 0 ? m_audio->frame_size : 1024;
        // The encoder takes frames of a fixed size and only the last may be shorter. With 2500
        // samples waiting and frames of 1024, two are encoded and 452 stay until more arrive or
        // all is set.
        while (
            av_audio_fifo_size(m_fifo.get()) >= frameSize || (all && av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
            AVFrame *frame = m_audioFrame.get();
            // The encoder may still hold a reference to the previous buffer, so each frame gets a
            // new one instead of being overwritten.
            av_frame_unref(frame);
            frame->nb_samples = count;
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = m_audio->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &m_audio->ch_layout);
            if (av_frame_get_buffer(frame, 0) < 0) {
                m_error = QStringLiteral("out of memory");
                return false;
            }
            av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), count);
            frame->pts = m_audioEncoded;
            m_audioEncoded += count;
            if (!send(m_audio.get(), m_audioStream, frame))
                return false;
        }
        return true;
    }

    // Hands over one frame, or null to drain the encoder, and writes each packet that is ready.
    // One frame may give no packet or several, as the H.264 encoder looks ahead.
    bool send(AVCodecContext *encoder, AVStream *stream, AVFrame *frame)
    {
        int rc = avcodec_send_frame(encoder, frame);
        if (rc < 0) {
            m_error = QStringLiteral("cannot encode: ") + avError(rc);
            return false;
        }
        while ((rc = avcodec_receive_packet(encoder, m_packet.get())) == 0) {
            // Writing the header may change a track's time base, so the ticks are converted from
            // the encoder's to the one the track has now.
            av_packet_rescale_ts(m_packet.get(), encoder->time_base, stream->time_base);
            m_packet->stream_index = stream->index;
            // The muxer takes over the packet's content and leaves m_packet empty for the next
            // round, so no unref is needed; it also orders pictures and sound by time.
            rc = av_interleaved_write_frame(m_context, m_packet.get());
            if (rc < 0) {
                m_error = writeError(rc);
                return false;
            }
        }
        // EAGAIN means that the encoder wants another frame and EOF that it is drained; both end
        // the loop normally.
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
            m_error = QStringLiteral("cannot encode: ") + avError(rc);
            return false;
        }
        return true;
    }

    QString m_path;
    QString m_error;
    AVFormatContext *m_context = nullptr;
    bool m_opened = false;
    Codec m_video;
    Codec m_audio;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    std::unique_ptr<AVAudioFifo, FifoFree> m_fifo;
    Frame m_audioFrame;
    Packet m_packet;
    int64_t m_audioTotal = 0;
    int64_t m_audioWritten = 0;
    int64_t m_audioEncoded = 0;
};

ComposeResult failure(ComposeResult::Status status, const QString &message)
{
    ComposeResult result;
    result.status = status;
    result.message = message;
    return result;
}

// Keeps the recordings that touch the range, in the order given. That order must be by start time,
// since the last step cuts each one at the start of its successor.
bool probeAll(const QVector<ComposePart> &parts, const ComposeRequest &request, QVector<PartInfo> *infos,
    QString *error)
{
    const int64_t rangeUs = request.from.msecsTo(request.to) * 1000;
    for (const ComposePart &part : parts) {
        if (!part.start.isValid()) {
            *error = QStringLiteral("%1: its start time is not known").arg(part.path);
            return false;
        }
        const int64_t offset = request.from.msecsTo(part.start) * 1000;
        // Decided before the file is opened, so an unreadable recording beyond the range does not
        // fail the request.
        if (offset >= rangeUs)
            continue;
        PartInfo info;
        if (!probePart(part, request.from, &info, error))
            return false;
        // Ended before the range began: an offset of -70 s with a length of 60 s ends at -10 s.
        if (info.lengthUs <= 0 || info.offsetUs + info.lengthUs <= 0)
            continue;
        *infos << info;
    }
    // A later recording takes over from its start, as the range selection cuts them.
    for (int i = 0; i + 1 < infos->size(); ++i) {
        PartInfo &part = (*infos)[i];
        // With starts at 0 and 58 s, a 60 s recording is cut to 58 s. If two start together the
        // earlier in the list gets length zero and is never shown, as covers() cannot be true for
        // it.
        part.lengthUs
            = std::min(part.lengthUs, std::max<int64_t>(0, (*infos)[i + 1].offsetUs - part.offsetUs));
    }
    return true;
}

int zoneOffsetAt(const PartInfo &part, const std::optional<TrackZone> &chosen, const QDateTime &clock)
{
    // A zone chosen in the request overrides the one found for the recording.
    const TrackZone zone = chosen ? *chosen : part.zone;
    if (zone.source != TrackZone::Source::Computer)
        return zone.offsetSeconds;
    // The computer's offset is looked up for the moment shown, so a summer recording gets the
    // summer offset even when the video is made in winter. Date and time are taken over as wall
    // time, since the camera's clock is only marked as UTC.
    return QDateTime(clock.date(), clock.time(), Qt::LocalTime).offsetFromUtc();
}

} // namespace

ComposeGeometry composeGeometry(ComposeLayout layout, InsetCorner corner, bool caption, const QSize &size,
    const QSize &frontSize, const QSize &rearSize)
{
    ComposeGeometry geometry;
    // For 1920x1080 the band is 76 high and starts at row 1004. Side by side the pictures are
    // fitted above it; in the other layouts the front fills the whole frame and the band covers
    // its lowest part.
    const int band = caption ? captionBandHeight(size.height()) : 0;
    geometry.caption = QRect(0, size.height() - band, size.width(), band);
    geometry.front = QRect(QPoint(0, 0), size);
    if (layout == ComposeLayout::SideBySide) {
        const int half = even(size.width() / 2);
        geometry.front = fitted(frontSize, QRect(0, 0, half, size.height() - band));
        geometry.rear = fitted(rearSize, QRect(half, 0, size.width() - half, size.height() - band));
    } else if (layout == ComposeLayout::PictureInPicture) {
        // For 1920x1080 with a rear picture of the same shape the margin is 40 and the inset
        // 576x324. At the bottom right it lands at x = 1920 - 40 - 576 = 1304 and y = 1080 - 76 -
        // 40 - 324 = 640, clear of the caption.
        const int margin = even(size.width() / 48);
        const int width = even(size.width() * 3 / 10);
        const QSize inset(width, even(width * rearSize.height() / std::max(1, rearSize.width())));
        const bool left = corner == InsetCorner::TopLeft || corner == InsetCorner::BottomLeft;
        const bool top = corner == InsetCorner::TopLeft || corner == InsetCorner::TopRight;
        const int x = left ? margin : size.width() - margin - inset.width();
        const int y = top ? margin : size.height() - band - margin - inset.height();
        geometry.rear = QRect(QPoint(std::max(0, x), std::max(0, y)), inset);
    }
    return geometry;
}

QDateTime cameraClockOfName(const QString &path)
{
    const TRVMedia media(path);
    if (media.year() == 0)
        return {};
    // Hour 24 and minute or second 60 are valid in a name: count them from midnight.
    const QDate date(media.year(), media.month(), media.day());
    if (!date.isValid())
        return {};
    // Adding seconds carries over into the next day: hour 24 on 31 May becomes 1 June 00:00, where
    // a QTime with hour 24 would be invalid.
    return QDateTime(date, QTime(0, 0), Qt::UTC)
        .addSecs(media.hour() * 3600 + media.minute() * 60 + media.second());
}

// Paths whose names hold no valid time are left out without a message. The parts come back sorted
// by start, as probeAll needs them, and those with equal starts keep the order given.
QVector<ComposePart> composePartsOf(const QStringList &paths)
{
    QVector<ComposePart> parts;
    for (const QString &path : paths) {
        const QDateTime start = cameraClockOfName(path);
        if (start.isValid())
            parts << ComposePart { path, start };
    }
    std::stable_sort(parts.begin(), parts.end(),
        [](const ComposePart &a, const ComposePart &b) { return a.start < b.start; });
    return parts;
}

// Checks the request, probes the recordings, renders into a temporary file and renames it. Each
// early return destroys that file, so an existing output stays as it was after a failure or a
// cancel. The cancel flag is looked at before each picture and once more before the rename.
ComposeResult composeVideo(
    const ComposeRequest &request, const ComposeProgress &progress, const std::atomic<bool> *cancel)
{
    using Status = ComposeResult::Status;
    // The libraries' own notes are not for the user; failures come back as messages.
    routeAvLog();
    if (!request.from.isValid() || !request.to.isValid() || request.from >= request.to)
        return failure(Status::BadInput, QStringLiteral("the end of the range must lie after its start"));
    if (request.output.isEmpty())
        return failure(Status::BadInput, QStringLiteral("no output file named"));

    // The output: a regular file replaced only when asked, never one of the recordings.
    const QFileInfo outInfo(request.output);
    struct stat status
    {
    };
    // lstat does not follow links, so a symbolic link is refused as not a regular file instead of
    // being replaced.
    if (::lstat(nativePath(request.output).constData(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return failure(Status::BadInput, QStringLiteral("%1 is not a regular file").arg(request.output));
        if (!request.replace)
            return failure(Status::BadInput,
                QStringLiteral("%1 exists (give --force to replace it)").arg(request.output));
        // Canonical paths are compared, so a recording reached by another spelling or through a
        // linked folder is still recognised. An output that does not exist yet cannot be a
        // recording, hence the place inside this branch.
        for (const QVector<ComposePart> *parts : { &request.front, &request.rear })
            for (const ComposePart &part : *parts)
                if (QFileInfo(part.path).canonicalFilePath() == outInfo.canonicalFilePath())
                    return failure(
                        Status::BadInput, QStringLiteral("%1 is one of the recordings").arg(request.output));
    }

    QString error;
    QVector<PartInfo> front;
    QVector<PartInfo> rear;
    if (!probeAll(request.front, request, &front, &error) || !probeAll(request.rear, request, &rear, &error))
        return failure(Status::BadInput, error);
    if (front.isEmpty() && (request.layout == ComposeLayout::FrontOnly || rear.isEmpty()))
        return failure(Status::BadInput, QStringLiteral("no recording covers the range"));
    const bool withRear = request.layout != ComposeLayout::FrontOnly;
    if (!withRear)
        rear.clear();

    // Telemetry and the zone of the channel the caption follows.
    QVector<PartInfo> &captioned = front.isEmpty() ? rear : front;
    // Done before the first picture because the loop below reads both. With a zone in the request
    // the recordings are not searched for theirs, as it would be overridden anyway.
    if (request.caption) {
        for (PartInfo &part : captioned) {
            readTelemetry(&part);
            if (!request.zone)
                part.zone = cameraZoneOf(part.path);
        }
    }

    // One recording sets the frame rate and the default size for the whole video. Others may
    // differ: pictureAt picks the nearest picture in time and Painter scales it.
    const PartInfo &model = front.isEmpty() ? rear.first() : front.first();
    const AVRational frameRate = model.frameRate;
    QSize size
        = request.size.isValid() && !request.size.isEmpty() ? request.size : QSize(model.width, model.height);
    size = QSize(even(size.width()), even(size.height()));
    const int64_t rangeUs = request.from.msecsTo(request.to) * 1000;
    // Rounded to the nearest whole picture and at least one: 10 s at 30000/1001 is 299.7, so 300.
    const qint64 frames
        = std::max<qint64>(1, av_rescale(rangeUs, frameRate.num, int64_t(frameRate.den) * kMicro));

    // Only the front's sound is used. The first front recording that has any decides rate and
    // channels, and later ones are converted to match.
    const PartInfo *audioFormat = nullptr;
    for (const PartInfo &part : front)
        if (part.hasAudio && !audioFormat)
            audioFormat = &part;

    // The temporary file beside the output, so that the rename stays on one file system.
    const QString folder = outInfo.absolutePath();
    QTemporaryFile temporary(folder + QStringLiteral("/.") + outInfo.fileName() + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        return failure(
            Status::Failed, QStringLiteral("cannot write in %1: %2").arg(folder, temporary.errorString()));
    // The file keeps its name and stays on disk until the object goes; it is closed because the
    // muxer opens it again by path.
    temporary.close();

    ComposeResult result;
    result.size = size;
    {
        // The block ends before the rename, so readers and encoder are gone by then. The output is
        // declared ahead of the readers and therefore destroyed after them, as the front reader
        // points to it.
        Output output;
        if (!output.open(temporary.fileName(), size, frameRate, audioFormat, request, &error))
            return failure(Status::Failed, error);
        // As long as the range: 10 s at 48000 Hz is 480000 samples.
        if (output.hasAudio())
            output.setAudioLength(av_rescale(rangeUs, output.sampleRate(), kMicro));
        ChannelReader frontReader(front, request.decoderThreads, output.hasAudio() ? &output : nullptr);
        ChannelReader rearReader(rear, request.decoderThreads, nullptr);
        Painter painter;

        // Where each picture goes.
        const QSize frontSize(model.width, model.height);
        const QSize rearSize = rear.isEmpty() ? frontSize : QSize(rear.first().width, rear.first().height);
        const ComposeGeometry geometry
            = composeGeometry(request.layout, request.corner, request.caption, size, frontSize, rearSize);
        const int band = geometry.caption.height();
        const QRect frontRect = geometry.front;
        const QRect rearRect = geometry.rear;
        // If the front area is the whole frame, a picture or panel overwrites it completely each
        // time and clearing it first would be wasted work.
        const bool letterboxed = request.layout == ComposeLayout::SideBySide || frontRect.size() != size;

        QImage frontPanel;
        QImage rearPanel;
        QImage captionImage(size.width(), band, QImage::Format_RGB32);
        CaptionValues shownCaption;
        bool captionDrawn = false;

        Frame captionFrame(av_frame_alloc());
        if (band > 0) {
            captionFrame->format = AV_PIX_FMT_YUV420P;
            captionFrame->width = size.width();
            captionFrame->height = band;
            if (av_frame_get_buffer(captionFrame.get(), 0) < 0)
                return failure(Status::Failed, QStringLiteral("out of memory"));
        }

        Frame picture(av_frame_alloc());
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = size.width();
        picture->height = size.height();
        if (av_frame_get_buffer(picture.get(), 0) < 0)
            return failure(Status::Failed, QStringLiteral("out of memory"));

        for (qint64 k = 0; k < frames; ++k) {
            if (cancel && cancel->load())
                return failure(Status::Cancelled, QStringLiteral("cancelled"));
            // Worked out from the picture's number, not by adding up durations, so rounding does
            // not pile up: picture 300 at 30000/1001 lies at 10010000, while 300 steps of 33367
            // would give 10010100.
            const int64_t t = av_rescale(k * kMicro, frameRate.den, frameRate.num);
            // The encoder may still refer to the last picture. This gives the frame a buffer of
            // its own in that case, so that drawing does not change a picture waiting to be
            // encoded.
            if (av_frame_make_writable(picture.get()) < 0)
                return failure(Status::Failed, QStringLiteral("out of memory"));
            if (letterboxed)
                Painter::fillBlack(picture.get());

            const AVFrame *frontPicture = nullptr;
            int frontPart = -1;
            if (!frontReader.pictureAt(t, &frontPicture, &frontPart))
                return failure(Status::Failed, frontReader.error());
            if (frontPicture) {
                painter.picture(frontPicture, picture.get(), frontRect);
            } else {
                // The panel is drawn once, when first needed, and reused for later gaps.
                if (frontPanel.size() != frontRect.size()) {
                    frontPanel = QImage(frontRect.size(), QImage::Format_RGB32);
                    drawMissingPanel(&frontPanel, QStringLiteral("no front recording"));
                }
                painter.image(frontPanel, picture.get(), frontRect);
            }
            int rearPart = -1;
            if (withRear) {
                const AVFrame *rearPicture = nullptr;
                if (!rearReader.pictureAt(t, &rearPicture, &rearPart))
                    return failure(Status::Failed, rearReader.error());
                if (rearPicture) {
                    painter.picture(rearPicture, picture.get(), rearRect);
                } else {
                    if (rearPanel.size() != rearRect.size()) {
                        rearPanel = QImage(rearRect.size(), QImage::Format_RGB32);
                        drawMissingPanel(&rearPanel, QStringLiteral("no rear recording"));
                    }
                    painter.image(rearPanel, picture.get(), rearRect);
                }
            }

            if (band > 0) {
                // Must be the reader's index for the same channel that captioned refers to, or
                // another recording's telemetry would be shown.
                const int index = front.isEmpty() ? rearPart : frontPart;
                CaptionValues values;
                if (index >= 0) {
                    const PartInfo &part = captioned[index];
                    // Time into the recording, then a fraction of its full length: 15 s into 60 s
                    // is 0.25. The uncut length is used, so a recording cut short by the next one
                    // still shows the right sample.
                    const double local = double(t - part.offsetUs) / kMicro;
                    const double position = part.lengthSeconds > 0 ? local / part.lengthSeconds : 0.0;
                    // Rounded down to the millisecond, so the caption does not reach the next
                    // second too early.
                    const QDateTime clock = part.start.addMSecs(qint64(std::floor(local * 1000)));
                    bool impact = false;
                    for (double moment : part.impactSeconds)
                        impact = impact || std::fabs(local - moment) <= kImpactNearSeconds;
                    values = captionValues(telemetryReadout(*part.telemetry, position),
                        captionTimeText(clock, zoneOffsetAt(part, request.zone, clock)), impact);
                } else {
                    // No recording covers this moment, so the caption shows only the clock,
                    // counted on from the start of the range.
                    const QDateTime clock = request.from.addMSecs(t / 1000);
                    values.time = captionTimeText(clock,
                        request.zone ? request.zone->offsetSeconds
                                     : QDateTime(clock.date(), clock.time(), Qt::LocalTime).offsetFromUtc());
                }
                // Drawn and converted only when its text changes; copied into the other pictures.
                if (!captionDrawn || values != shownCaption) {
                    drawCaption(&captionImage, values);
                    if (av_frame_make_writable(captionFrame.get()) < 0)
                        return failure(Status::Failed, QStringLiteral("out of memory"));
                    painter.image(captionImage, captionFrame.get(), QRect(0, 0, size.width(), band));
                    shownCaption = values;
                    captionDrawn = true;
                }
                // Comes after the pictures, so the band lies over them. Source and target have the
                // same size and format, which makes this a plain copy.
                painter.picture(captionFrame.get(), picture.get(), geometry.caption);
            }

            picture->pts = k;
            if (!output.writePicture(picture.get()))
                return failure(Status::Failed, output.error());
            if (progress)
                progress(k + 1, frames);
        }
        // The reader goes first: it may still push the last sound, and Output::finish then pads
        // what is missing and closes the track.
        if (!frontReader.finish())
            return failure(Status::Failed, frontReader.error());
        if (!output.finish())
            return failure(Status::Failed, output.error());
        result.hasAudio = output.hasAudio();
    }
    if (cancel && cancel->load())
        return failure(Status::Cancelled, QStringLiteral("cancelled"));

    // Whole: the temporary file becomes the output, with the permissions a new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(nativePath(temporary.fileName()).constData(), 0666 & ~mask);
    // Without replace the rename itself refuses an existing target, which also covers a file that
    // appeared after the check at the start while the video was being made. With replace the old
    // file is exchanged in one step, so no half-written output is seen under its name.
    const int renamed = request.replace
        ? ::rename(nativePath(temporary.fileName()).constData(), nativePath(request.output).constData())
        : ::renameat2(AT_FDCWD, nativePath(temporary.fileName()).constData(), AT_FDCWD,
            nativePath(request.output).constData(), RENAME_NOREPLACE);
    if (renamed != 0)
        return failure(Status::Failed,
            QStringLiteral("cannot write %1: %2")
                .arg(request.output, QString::fromLocal8Bit(std::strerror(errno))));
    // Switched off only now: up to here each return deletes the temporary file.
    temporary.setAutoRemove(false);
    result.status = Status::Done;
    result.frames = frames;
    return result;
}
