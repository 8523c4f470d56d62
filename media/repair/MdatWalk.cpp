#include "MdatWalk.h"

#include "TRVTelemetrySource.h"
#include "TelemetryRecordLayout.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kWindow = 64 * 1024;
// What a read fetches at least: the headers of a frame's NAL units, a few audio frames. The bulk
// of the pictures is never read by the walk.
constexpr std::size_t kReadAhead = 4096;
// An access unit of the camera's encoder has a few NAL units; more is no frame.
constexpr int kMaxNalsPerFrame = 32;
// The slice header and what the parser reads after it fit in this much of a slice.
constexpr std::uint32_t kSliceHeadBytes = 96;
constexpr std::uint32_t kMaxParameterSet = 1024;
constexpr std::size_t kAudioWindow = 8192;
constexpr std::uint32_t kMaxAudioFrame = 6144 / 8 * 8; // AAC: 6144 bits a channel, up to 8 channels
constexpr int kMaxAudioFramesPerTry = 16;
constexpr int kMaxAudioFramesPerRun = 4096;
// How far a run of audio frames is looked through for its end, and how many ends are tried.
constexpr std::uint64_t kRunReach = 32 * 1024;
constexpr int kMaxRunTries = 8;
constexpr std::size_t kScanStep = 512;
// AAC syntax elements: one channel, a channel pair, data, fill.
constexpr int kSingleChannelElement = 0;
constexpr int kPairElement = 1;
constexpr int kDataElement = 4;
constexpr int kFillElement = 6;
constexpr std::uint64_t kProgressStep = 4u << 20;
// Keeps libav's complaints about bytes that are not its codec's out of the program's output.
constexpr int kQuietLog = 100;

bool isSignature(const std::uint8_t *p)
{
    return std::memcmp(p, telemetryrecord::kSignature, 3) == 0;
}

// The NAL header rules: forbidden bit clear; a type the camera's encoder writes; nal_ref_idc as the
// standard demands for it.
bool validNalHeader(std::uint8_t header)
{
    if (header & 0x80)
        return false;
    const int type = header & 0x1f;
    const int ref = header >> 5 & 3;
    switch (type) {
    case 1:
        return true;
    case 5:
    case 7:
    case 8:
        return ref != 0;
    case 6:
    case 9:
    case 12:
        return ref == 0;
    default:
        return false;
    }
}

// The channel configuration of an AudioSpecificConfig (after the object type and the sampling
// frequency, each with its escape); -1 when it is too short.
int channelConfiguration(const QByteArray &config)
{
    int at = 0;
    const auto bits = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++at) {
            if (at / 8 >= config.size())
                return -1;
            value = value << 1 | (std::uint8_t(config[at / 8]) >> (7 - at % 8) & 1);
        }
        return value;
    };
    if (bits(5) == 31)
        bits(6);
    if (bits(4) == 15)
        bits(24);
    return bits(4);
}

} // namespace

struct MdatWalk::Private
{
    TRVTelemetrySource &source;
    std::uint64_t begin;
    std::uint64_t end;
    const RepairReference &ref;
    std::vector<std::uint8_t> window = std::vector<std::uint8_t>(kWindow + AV_INPUT_BUFFER_PADDING_SIZE);
    std::uint64_t windowAt = 0;
    std::size_t windowSize = 0;
    std::uint32_t maxNal = 0;
    std::size_t audioWindow = kAudioWindow; // a few of the reference's frames
    int firstElement = -1; // of each AAC frame of the reference's layout; -1: any

    AVCodecContext *videoContext = nullptr;
    AVCodecParserContext *parser = nullptr;
    AVCodecContext *audio = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    std::vector<std::uint8_t> head; // the shortened access unit handed to the parser

    Private(TRVTelemetrySource &s, std::uint64_t b, std::uint64_t e, const RepairReference &r)
        : source(s)
        , begin(b)
        , end(e)
        , ref(r)
    {
        const std::uint64_t largest = std::uint64_t(ref.video.maxSampleSize) * 8;
        audioWindow = std::clamp<std::size_t>(std::max<std::size_t>(6 * std::size_t(ref.audio.meanSampleSize),
                                                  2 * std::size_t(ref.audio.maxSampleSize)),
            512, kAudioWindow);
        maxNal = std::uint32_t(std::clamp<std::uint64_t>(largest, 4u << 20, 256u << 20));
        const int channels = channelConfiguration(ref.audio.config);
        firstElement = channels == 1 ? kSingleChannelElement : channels == 2 ? kPairElement : -1;
        videoContext = avcodec_alloc_context3(nullptr);
        parser = av_parser_init(AV_CODEC_ID_H264);
        if (videoContext && parser) {
            videoContext->codec_type = AVMEDIA_TYPE_VIDEO;
            videoContext->codec_id = AV_CODEC_ID_H264;
            videoContext->log_level_offset = kQuietLog;
            setExtradata(videoContext, ref.video.config);
            parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        }
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (ref.audio.present) {
            const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
            audio = codec ? avcodec_alloc_context3(codec) : nullptr;
            if (audio) {
                audio->log_level_offset = kQuietLog;
                audio->sample_rate = ref.sampleRate;
                setExtradata(audio, ref.audio.config);
                if (avcodec_open2(audio, codec, nullptr) < 0)
                    avcodec_free_context(&audio);
            }
        }
    }

    ~Private()
    {
        if (parser)
            av_parser_close(parser);
        avcodec_free_context(&videoContext);
        avcodec_free_context(&audio);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    static void setExtradata(AVCodecContext *context, const QByteArray &bytes)
    {
        context->extradata = static_cast<std::uint8_t *>(
            av_mallocz(std::size_t(bytes.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata)
            return;
        std::memcpy(context->extradata, bytes.constData(), std::size_t(bytes.size()));
        context->extradata_size = int(bytes.size());
    }

    // size bytes at offset inside the range, or nullptr when they are not all there.
    const std::uint8_t *bytes(std::uint64_t offset, std::size_t size)
    {
        if (offset >= end || size > end - offset || size > kWindow)
            return nullptr;
        if (offset >= windowAt && offset + size <= windowAt + windowSize)
            return window.data() + (offset - windowAt);
        const std::size_t wanted
            = std::size_t(std::min<std::uint64_t>(std::max(size, kReadAhead), end - offset));
        if (!source.readAt(offset, window.data(), wanted)) {
            windowSize = 0;
            return nullptr;
        }
        windowAt = offset;
        windowSize = wanted;
        return window.data();
    }

    bool isRecord(std::uint64_t at)
    {
        const std::uint8_t *p = bytes(at, telemetryrecord::kSize);
        return p && isSignature(p);
    }

    enum class Video { None, Frame, Truncated, OtherConfiguration };
    struct VideoFrame
    {
        std::uint64_t size = 0;
        bool key = false;
    };

    // The access unit at offset by its NAL units alone; with parse, also checked by the parser.
    Video video(std::uint64_t offset, VideoFrame *found, bool parse)
    {
        const int lengthSize = ref.nalLengthSize;
        std::uint64_t at = offset;
        bool sawSlice = false;
        int nals = 0;
        head.clear();
        for (; nals < kMaxNalsPerFrame; ++nals) {
            const std::uint8_t *p = bytes(at, std::size_t(lengthSize) + 2);
            if (!p)
                break;
            std::uint32_t length = 0;
            for (int i = 0; i < lengthSize; ++i)
                length = length << 8 | p[i];
            const std::uint8_t header = p[lengthSize];
            if (length < 2 || length > maxNal || !validNalHeader(header))
                break;
            const int type = header & 0x1f;
            const bool slice = type == 1 || type == 5;
            const bool firstSlice = slice && (p[lengthSize + 1] & 0x80); // first_mb_in_slice is 0
            if (sawSlice && (type == 6 || type == 7 || type == 8 || type == 9 || firstSlice))
                break; // the next access unit
            if (!sawSlice && slice && !firstSlice)
                return Video::None;
            if (length > end - at - std::uint64_t(lengthSize))
                return Video::Truncated;
            if (type == 7 && !ref.sps.isEmpty()) {
                const std::uint8_t *sps
                    = length <= kMaxParameterSet ? bytes(at + lengthSize, length) : nullptr;
                if (!sps
                    || QByteArray::fromRawData(reinterpret_cast<const char *>(sps), qsizetype(length))
                        != ref.sps)
                    return Video::OtherConfiguration;
            }
            if (parse) {
                const std::uint32_t kept = (type == 7 || type == 8) ? std::min(length, kMaxParameterSet)
                                                                    : std::min(length, kSliceHeadBytes);
                const std::uint8_t *payload = bytes(at + lengthSize, kept);
                if (!payload)
                    return Video::None;
                for (int i = lengthSize - 1; i >= 0; --i)
                    head.push_back(std::uint8_t(kept >> (8 * i)));
                head.insert(head.end(), payload, payload + kept);
            }
            found->key = found->key || type == 5;
            sawSlice = sawSlice || slice;
            at += std::uint64_t(lengthSize) + length;
        }
        if (!sawSlice)
            return Video::None;
        found->size = at - offset;
        if (!parse)
            return Video::Frame;
        if (!parser)
            return Video::None;
        head.resize(head.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        parser->pict_type = AV_PICTURE_TYPE_NONE;
        std::uint8_t *out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser, videoContext, &out, &outSize, head.data(),
            int(head.size() - AV_INPUT_BUFFER_PADDING_SIZE), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        return parser->pict_type == AV_PICTURE_TYPE_NONE ? Video::None : Video::Frame;
    }

    bool looksLikeVideo(std::uint64_t at)
    {
        VideoFrame ignored;
        return video(at, &ignored, false) == Video::Frame;
    }

    struct Decoded
    {
        std::vector<int> remaining; // what remained of the packet at each decoded frame
        bool whole = false; // the frames used the packet up, to its last byte
    };

    // Decodes size bytes at offset, at most maxFrames frames.
    Decoded decodeAudio(std::uint64_t offset, std::size_t size, int maxFrames)
    {
        Decoded decoded;
        const std::uint8_t *p = bytes(offset, size);
        if (!p || !audio || av_new_packet(packet, int(size)) < 0)
            return decoded;
        std::memcpy(packet->data, p, size);
        avcodec_flush_buffers(audio);
        if (avcodec_send_packet(audio, packet) >= 0) {
            int status = 0;
            while (int(decoded.remaining.size()) < maxFrames
                && (status = avcodec_receive_frame(audio, frame)) >= 0) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
                decoded.remaining.push_back(frame->pkt_size);
#pragma GCC diagnostic pop
                av_frame_unref(frame);
            }
            // The decoder asks for more only once nothing of the packet is left.
            decoded.whole = status == AVERROR(EAGAIN);
        }
        av_packet_unref(packet);
        return decoded;
    }

    // The size of the audio frame at offset, the last of its run: it ends where the next video frame
    // or record begins, and decodes whole up to there; else the shortest length that decodes.
    std::uint32_t audioFrameSize(std::uint64_t offset, std::uint32_t atMost)
    {
        for (std::uint32_t size = 2; size <= atMost; ++size) {
            if ((isRecord(offset + size) || looksLikeVideo(offset + size))
                && !decodeAudio(offset, size, 1).remaining.empty())
                return size;
        }
        if (decodeAudio(offset, atMost, 1).remaining.empty())
            return 0;
        std::uint32_t low = 1;
        std::uint32_t high = atMost;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (decodeAudio(offset, middle, 1).remaining.empty())
                low = middle + 1;
            else
                high = middle;
        }
        return high;
    }

    // Whether a record or a video frame may begin at p (avail bytes there): the signature, or a first
    // NAL unit whose length and header pass. Only then is the whole check worth making.
    bool mayBegin(const std::uint8_t *p, std::size_t avail) const
    {
        if (avail >= 3 && isSignature(p))
            return true;
        const int lengthSize = ref.nalLengthSize;
        if (avail < std::size_t(lengthSize) + 2)
            return false;
        std::uint32_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = length << 8 | p[i];
        const std::uint8_t header = p[lengthSize];
        if (length < 2 || length > maxNal || !validNalHeader(header))
            return false;
        const int type = header & 0x1f;
        return (type != 1 && type != 5) || (p[lengthSize + 1] & 0x80);
    }

    // The first offset in [from, limit) where a record or a video frame begins; 0 when none does.
    std::uint64_t nextBeginning(std::uint64_t from, std::uint64_t limit)
    {
        const std::size_t lookahead = std::size_t(ref.nalLengthSize) + 2;
        for (std::uint64_t at = from; at < limit;) {
            const std::size_t positions = std::size_t(std::min<std::uint64_t>(kScanStep, limit - at));
            const std::size_t have = std::size_t(std::min<std::uint64_t>(positions + lookahead, end - at));
            const std::uint8_t *p = bytes(at, have);
            if (!p)
                return 0;
            for (std::size_t i = 0; i < positions; ++i) {
                if (!mayBegin(p + i, have - i))
                    continue;
                if (isRecord(at + i) || looksLikeVideo(at + i))
                    return at + i;
                p = bytes(at, have); // the checks moved the window
                if (!p)
                    return 0;
            }
            at += positions;
        }
        return 0;
    }

    // The audio frames from offset to where the next video frame or record begins (or the data
    // ends), when they fill that span exactly: one decode of the run's own bytes, no more.
    std::optional<std::vector<std::uint32_t>> audioRunToNext(std::uint64_t offset)
    {
        const std::uint64_t limit = offset + std::min<std::uint64_t>(kRunReach, end - offset);
        std::uint64_t from = offset + 2;
        for (int tries = 0; tries < kMaxRunTries && from <= limit; ++tries) {
            std::uint64_t next = nextBeginning(from, limit);
            if (next == 0 && limit == end)
                next = end;
            if (next == 0)
                break;
            const Decoded decoded = decodeAudio(offset, std::size_t(next - offset), kMaxAudioFramesPerRun);
            if (decoded.remaining.empty()) {
                // Not even a first frame: no sound here, unless that beginning lay inside it.
                if (next - offset >= audioWindow)
                    return std::vector<std::uint32_t>();
                break;
            }
            if (decoded.whole) {
                std::vector<std::uint32_t> sizes;
                const std::vector<int> &left = decoded.remaining;
                for (std::size_t k = 0; k < left.size(); ++k) {
                    const int size = left[k] - (k + 1 < left.size() ? left[k + 1] : 0);
                    if (size <= 0 || std::uint32_t(size) > kMaxAudioFrame)
                        break;
                    sizes.push_back(std::uint32_t(size));
                }
                if (sizes.size() == left.size())
                    return sizes;
            }
            if (next == end)
                break;
            from = next + 1; // that frame or record lay inside the sound: look further
        }
        return std::nullopt;
    }

    // Whether an AAC frame of the reference's channel layout may begin here: its first element is
    // the layout's own (one channel, or a pair), or data or fill. Anything else would only make the
    // decoder rebuild its channel state, costly, for nothing.
    bool mayBeAudio(std::uint64_t offset)
    {
        if (firstElement < 0)
            return true;
        const std::uint8_t *p = bytes(offset, 1);
        const int type = p ? p[0] >> 5 : -1;
        return type == firstElement || type == kDataElement || type == kFillElement;
    }

    // The audio frames from offset until the next video frame or record; none when it is no audio.
    std::vector<std::uint32_t> audioRun(std::uint64_t offset)
    {
        if (!audio || !mayBeAudio(offset))
            return {};
        std::optional<std::vector<std::uint32_t>> sizes = audioRunToNext(offset);
        return sizes ? *sizes : audioRunByDecoding(offset);
    }

    // Where the run's end cannot be told (a long run, a frame cut by the end of the file): frame by
    // frame, each decode covering a few frames only, so that little past the run is decoded.
    std::vector<std::uint32_t> audioRunByDecoding(std::uint64_t offset)
    {
        std::vector<std::uint32_t> sizes;
        std::uint64_t at = offset;
        while (audio && at < end && sizes.size() < std::size_t(kMaxAudioFramesPerRun)) {
            const std::size_t size = std::size_t(std::min<std::uint64_t>(audioWindow, end - at));
            if (size < 2)
                break;
            const std::vector<int> remaining = decodeAudio(at, size, kMaxAudioFramesPerTry).remaining;
            if (remaining.empty())
                break;
            // The last decoded frame's size shows only by the next one: it starts the next decode,
            // unless it is the only one, the run's last.
            const std::size_t known = remaining.size() - 1;
            for (std::size_t k = 0; k < std::max<std::size_t>(known, 1); ++k) {
                std::uint32_t frameSize = k < known && remaining[k] > remaining[k + 1]
                    ? std::uint32_t(remaining[k] - remaining[k + 1])
                    : 0;
                if (frameSize == 0 || frameSize > kMaxAudioFrame)
                    frameSize = audioFrameSize(
                        at, std::uint32_t(std::min<std::uint64_t>(kMaxAudioFrame, end - at)));
                if (frameSize == 0)
                    return sizes;
                sizes.push_back(frameSize);
                at += frameSize;
                if (at >= end || isRecord(at) || looksLikeVideo(at))
                    return sizes;
            }
        }
        return sizes;
    }

    bool zerosAt(std::uint64_t at)
    {
        const std::uint8_t *p = bytes(at, 8);
        return p && std::all_of(p, p + 8, [](std::uint8_t b) { return b == 0; });
    }
};

MdatWalk::MdatWalk(
    TRVTelemetrySource &source, std::uint64_t begin, std::uint64_t end, const RepairReference &reference)
    : d(std::make_unique<Private>(source, begin, end, reference))
{ }

MdatWalk::~MdatWalk() = default;

WalkResult MdatWalk::run(const Progress &progress, std::int64_t stopAfterVideo, const Found &found)
{
    WalkResult result;
    std::uint64_t at = d->begin;
    std::uint64_t nextReport = at + kProgressStep;
    std::uint64_t truncatedAt = 0;
    bool inStep = true; // right after something recognised: audio may follow
    const double span = double(std::max<std::uint64_t>(1, d->end - d->begin));
    while (at < d->end) {
        if (at >= nextReport) {
            nextReport = at + kProgressStep;
            if (progress && !progress(double(at - d->begin) / span)) {
                result.cancelled = true;
                return result;
            }
        }
        if (result.samples.size() >= kMaxSamples) {
            result.capped = true;
            break;
        }
        if (stopAfterVideo > 0 && result.videoFrames >= stopAfterVideo)
            break;
        if (d->isRecord(at)) {
            if (result.telemetry.size() < kMaxRecords)
                result.telemetry.append(
                    QByteArray(reinterpret_cast<const char *>(d->bytes(at, telemetryrecord::kSize)),
                        qsizetype(telemetryrecord::kSize)));
            at += telemetryrecord::kSize;
            inStep = true;
            continue;
        }
        Private::VideoFrame frame;
        const Private::Video video = d->video(at, &frame, true);
        if (video == Private::Video::OtherConfiguration) {
            result.otherConfiguration = true;
            break;
        }
        if (video == Private::Video::Frame) {
            WalkSample sample;
            sample.offset = at;
            sample.size = std::uint32_t(frame.size);
            sample.order = d->parser->output_picture_number;
            sample.key = frame.key;
            result.samples.append(sample);
            if (found)
                found(sample);
            ++result.videoFrames;
            at += frame.size;
            inStep = true;
            continue;
        }
        if (video == Private::Video::Truncated && truncatedAt == 0)
            truncatedAt = at;
        if (inStep) {
            const std::vector<std::uint32_t> run = d->audioRun(at);
            for (const std::uint32_t size : run) {
                WalkSample sample;
                sample.offset = at;
                sample.size = size;
                sample.audio = true;
                result.samples.append(sample);
                if (found)
                    found(sample);
                ++result.audioFrames;
                at += size;
            }
            if (!run.empty())
                continue;
        }
        if (d->zerosAt(at)) {
            while (at < d->end) {
                const std::size_t size = std::size_t(std::min<std::uint64_t>(kWindow, d->end - at));
                const std::uint8_t *p = d->bytes(at, size);
                if (!p)
                    break;
                const std::uint8_t *nonZero
                    = std::find_if(p, p + size, [](std::uint8_t b) { return b != 0; });
                at += std::uint64_t(nonZero - p);
                if (nonZero != p + size)
                    break;
            }
            // A zeroed box header leaves the length field of what follows with leading zeros.
            const std::uint64_t firstNonZero = at;
            std::uint64_t candidate = firstNonZero - std::min<std::uint64_t>(firstNonZero - d->begin, 3);
            for (; candidate < firstNonZero; ++candidate) {
                Private::VideoFrame probe;
                if (d->isRecord(candidate) || d->video(candidate, &probe, false) == Private::Video::Frame)
                    break;
            }
            at = candidate;
            inStep = true;
            continue;
        }
        inStep = false;
        ++at;
    }
    // A frame cut by the end of the file is dropped; found only when nothing follows it.
    if (truncatedAt != 0 && (result.samples.isEmpty() || result.samples.last().offset < truncatedAt))
        result.truncatedFrame = true;
    if (progress && !result.cancelled)
        progress(1.0);
    return result;
}
