/*
 * Cuts a time range out of camera recordings by copying packets without re-encoding, and leaves
 * MP4 files with telemetry plus a JSON manifest. The work starts in writeClip, which first plans:
 * it selects the pieces for each channel, probes them in parallel and groups those that can
 * continue one file. It then registers the output names and runs one FileCopier per planned file
 * on its own thread, while the sources are hashed beside it. The threads share the plans, a
 * failure flag and progress slots, so the function waits for them before it returns. The manifest
 * needs the finished hashes, so it is built last, and the commit of the temporary files follows
 * it.
 */
#include "ClipWriter.h"

#include "AvHandles.h"
#include "ClipManifest.h"
#include "FileHash.h"
#include "FileRead.h"
#include "NativePath.h"
#include "OutputFiles.h"
#include "TRVBlackBoxData.h"
#include "TelemetryRecords.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace {

// The millisecond time base, for av_rescale_q between clock times and stream ticks.
constexpr AVRational kMs { 1, 1000 };

// A channel other than the rear one reads as "front".
QString channelName(int channel)
{
    return channel == TRVMediaDirectionRear ? QStringLiteral("rear") : QStringLiteral("front");
}

// What must match for two recordings to continue one file.
struct StreamSignature
{
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int profile = 0;
    QByteArray videoExtra;
    bool hasAudio = false;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int audioChannels = 0;
    QByteArray audioExtra;

    // Why a file that holds `this` cannot go on with next; empty when it can.
    QString differenceTo(const StreamSignature &next) const
    {
        // The first difference found is the one reported, and its text ends up in the note on why
        // a new file starts.
        if (videoCodec != next.videoCodec)
            return QStringLiteral("the video codec changes");
        if (width != next.width || height != next.height) {
            return QStringLiteral("the picture size changes from %1x%2 to %3x%4")
                .arg(width)
                .arg(height)
                .arg(next.width)
                .arg(next.height);
        }
        // An output file takes its codec parameters from its first piece only, so pictures made
        // with other extradata would be decoded with the wrong settings.
        if (profile != next.profile || videoExtra != next.videoExtra)
            return QStringLiteral("the video codec settings change");
        // The output gets a sound stream only when the first piece has one; it cannot be added or
        // dropped halfway.
        if (hasAudio != next.hasAudio)
            return next.hasAudio ? QStringLiteral("sound starts") : QStringLiteral("sound ends");
        // Compared only when both have sound, since without it these fields hold just their
        // defaults.
        if (hasAudio
            && (audioCodec != next.audioCodec || sampleRate != next.sampleRate
                || audioChannels != next.audioChannels || audioExtra != next.audioExtra))
            return QStringLiteral("the sound settings change");
        return {};
    }
};

// Copies the bytes, so the signature stays valid after the input they came from is closed.
QByteArray extradataOf(const AVCodecParameters *parameters)
{
    return QByteArray(reinterpret_cast<const char *>(parameters->extradata), parameters->extradata_size);
}

// One recording's part, as found before any writing.
struct PieceProbe
{
    MediaRangePiece piece;
    QString path;
    QString error; // empty when it can be cut
    // Compared with the next piece's signature to decide whether both fit into one output file.
    StreamSignature signature;
    QVector<QByteArray> records;
    bool hasTrack = false;
    qint64 entries = 0; // packets of the whole file, for the header's room
    AVRational videoTimeBase { 1, 1 };
    // Stays at 30 frames a second when the file states no usable average rate.
    AVRational frameRate { 30, 1 };
    qint64 seekTs = 0; // where to seek, video time base
    qint64 keyframePts = 0; // the keyframe at or before the piece's start
    // False when the copy is to read the file from its beginning, without any seek.
    bool seek = false;
    qint64 keyframeMs() const { return av_rescale_q(keyframePts, videoTimeBase, kMs); }
};

// Folds FFmpeg's various negative error codes into -1, the value the callers use for "no such
// stream".
int bestStream(AVFormatContext *input, AVMediaType type)
{
    const int index = av_find_best_stream(input, type, -1, -1, nullptr, 0);
    return index < 0 ? -1 : index;
}

// Seeks backward to the keyframe at or before target and reads its time; a few tries further back
// when the file's index is by decoding time.
bool findKeyframe(AVFormatContext *input, int video, qint64 target, PieceProbe *probe, QString *error)
{
    AvPacket packet(av_packet_alloc());
    qint64 seekTs = target;
    // Each round seeks, reads on to the first video keyframe and compares its presentation time
    // with target. A seek can land on a keyframe that is shown later than target when the index is
    // ordered by decoding time.
    for (int attempt = 0; attempt < 8; ++attempt) {
        bool fromStart = false;
        if (av_seek_frame(input, video, seekTs, AVSEEK_FLAG_BACKWARD) < 0) {
            // Before the first picture: the copy reads the file from its start.
            fromStart = true;
            // Stream -1 with an upper limit of 0 asks for the beginning of the file, whatever the
            // stream's own time base is.
            if (avformat_seek_file(input, -1, std::numeric_limits<qint64>::min(), 0, 0, 0) < 0) {
                *error = QStringLiteral("cannot seek in it");
                return false;
            }
        }
        qint64 found = AV_NOPTS_VALUE;
        for (;;) {
            const int result = av_read_frame(input, packet.get());
            if (result < 0) {
                *error = QStringLiteral("no picture to start from (%1)").arg(avErrorText(result));
                return false;
            }
            // A keyframe without a presentation time is passed over, as copyPiece later recognises
            // the keyframe by exactly that time.
            const bool isKey = packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY)
                && packet->pts != AV_NOPTS_VALUE;
            if (isKey)
                found = packet->pts;
            // Unreferencing resets the packet's fields, which is why the flag and the time were
            // taken out before it.
            av_packet_unref(packet.get());
            if (isKey)
                break;
        }
        // Kept so that copyPiece can repeat the very same seek and meet the same keyframe.
        probe->seekTs = seekTs;
        probe->keyframePts = found;
        if (fromStart)
            probe->seek = false;
        // From the start of the file there is nothing earlier to try, so its first keyframe is
        // accepted even when it lies after target.
        if (found <= target || fromStart)
            return true;
        // Steps back by the overshoot plus one second. With a time base of 1/90000, target 900000
        // and a keyframe at 903000, back is 3000 + 90000 = 93000, and the next seek goes to
        // 807000.
        const qint64 back = found - target + av_rescale_q(1000, kMs, probe->videoTimeBase);
        seekTs = seekTs - back;
    }
    return true;
}

// Runs on a worker thread with an input of its own. A problem is returned in probe.error, and the
// fields after the failing step then keep their defaults.
PieceProbe probePiece(const MediaRangePiece &piece)
{
    PieceProbe probe;
    probe.piece = piece;
    probe.path = piece.media->path();
    QString why;
    AvInput input = openAvInput(probe.path, &why, false);
    if (!input) {
        probe.error = why;
        return probe;
    }
    const int video = bestStream(input.get(), AVMEDIA_TYPE_VIDEO);
    if (video < 0) {
        probe.error = QStringLiteral("it holds no video");
        return probe;
    }
    const AVStream *stream = input->streams[video];
    const AVCodecParameters *vp = stream->codecpar;
    probe.signature.videoCodec = vp->codec_id;
    probe.signature.width = vp->width;
    probe.signature.height = vp->height;
    probe.signature.profile = vp->profile;
    probe.signature.videoExtra = extradataOf(vp);
    // Must be set before findKeyframe, which converts its one-second step back with it.
    probe.videoTimeBase = stream->time_base;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        probe.frameRate = stream->avg_frame_rate;
    // Missing sound is not an error; the signature then just says that there is none.
    const int audio = bestStream(input.get(), AVMEDIA_TYPE_AUDIO);
    if (audio >= 0) {
        const AVCodecParameters *ap = input->streams[audio]->codecpar;
        probe.signature.hasAudio = true;
        probe.signature.audioCodec = ap->codec_id;
        probe.signature.sampleRate = ap->sample_rate;
        probe.signature.audioChannels = ap->ch_layout.nb_channels;
        probe.signature.audioExtra = extradataOf(ap);
    }
    // A file cut short (the card pulled while recording) names samples past its end.
    const qint64 fileSize = avio_size(input->pb);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream *s = input->streams[i];
        const int count = avformat_index_get_entries_count(s);
        // Counts every stream of the whole file, even when only a part is copied, so the header
        // room worked out from it errs on the large side.
        probe.entries += count;
        if (count > 0) {
            const AVIndexEntry *last = avformat_index_get_entry(s, count - 1);
            // The last index entry's end is compared with the file's size. An unknown size
            // (negative) skips the test: with 1000000 bytes on the disk, an entry at 999000 of
            // 4000 bytes ends at 1003000 and the piece is refused.
            if (fileSize >= 0 && last && last->pos + last->size > fileSize) {
                probe.error = QStringLiteral("it is cut short (its pictures run past the end of the file)");
                return probe;
            }
        }
    }
    // Piece times count from the recording's beginning, while packet times may start at another
    // value, so the stream's start is added to the target.
    const qint64 startTs = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const qint64 target = startTs + av_rescale_q(piece.fromMs, kMs, probe.videoTimeBase);
    probe.seek = piece.fromMs > 0;
    // For a piece that starts at 0 the search runs from the stream's start, and probe.seek stays
    // false so that the copy reads from the top of the file.
    if (!findKeyframe(input.get(), video, probe.seek ? target : startTs, &probe, &why)) {
        probe.error = why;
        return probe;
    }
    // A recording whose telemetry cannot be read is still usable; it just adds no records.
    if (const std::optional<QVector<QByteArray>> records = readTelemetryRecords(probe.path)) {
        probe.hasTrack = true;
        probe.records = *records;
    }
    return probe;
}

// The records of a piece that fall within [fromMs, toMs) of the recording: record i stands for
// the moment i seconds in (the camera writes one a second), closer together when the track holds
// more records than the recording seconds.
QVector<QByteArray> recordsWithin(const PieceProbe &probe, qint64 fromMs, qint64 toMs)
{
    QVector<QByteArray> out;
    const qint64 n = probe.records.size();
    // Also keeps the division by n below from meeting zero.
    if (n == 0)
        return out;
    // 60 records in a 30000 ms recording lie 500 ms apart. 20 records in 60000 ms would give 3000
    // ms, but the cap keeps them 1000 ms apart, so they cover the first 20 seconds.
    const double interval = std::min(1000.0, double(probe.piece.lengthMs) / double(n));
    for (qint64 i = 0; i < n; ++i) {
        const double at = double(i) * interval;
        // A record counts as covering the interval after its moment and is kept when that overlaps
        // the range. At 1000 ms apart and a range of 2500 to 5000, records 2, 3 and 4 are taken:
        // record 2 lasts until 3000, and record 5 starts at the excluded end.
        if (at < double(toMs) && at + interval > double(fromMs))
            out.append(probe.records.at(i));
    }
    return out;
}

// One output file to be: the pieces that go into it, in the order they are copied. It has at least
// one piece by the time it reaches FileCopier.
struct FilePlan
{
    int channel = TRVMediaDirectionFront;
    QVector<PieceProbe> pieces;
    // Why the channel could not go on in its previous file; empty for the channel's first file.
    QString why;
    // Filled in only once all plans are known, because names depend on the earliest start and must
    // not collide.
    QString fileName;
    // Clock time of the first keyframe copied, which can lie before the requested start.
    qint64 startMs = 0;
};

QString fileNameFor(int division, qint64 startMs, int channel)
{
    // Rounds down to the full second, for times before 1970 too: 1500 gives 1000, and -1 gives
    // -1000 because the remainder is first made positive (999). UTC keeps the camera's clock
    // digits from being shifted by this computer's zone.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs - (startMs % 1000 + 1000) % 1000, Qt::UTC);
    return divisionPrefix(division) + start.toString(QStringLiteral("yyyyMMdd_hhmmss"))
        + (channel == TRVMediaDirectionRear ? QStringLiteral("_R.mp4") : QStringLiteral("_F.mp4"));
}

// Negative sizes and offsets are refused first, since the casts to unsigned would turn them into
// huge values.
bool preadAll(int fd, char *data, qint64 size, qint64 offset)
{
    return size >= 0 && offset >= 0 && readFullyAt(fd, std::uint64_t(offset), data, std::size_t(size));
}

bool pwriteAll(int fd, const char *data, qint64 size, qint64 offset)
{
    // pwrite may take fewer bytes than asked for, so the loop goes on with the remainder. A result
    // of 0 counts as a failure, otherwise the loop could spin forever.
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size_t(size), offset);
        if (put <= 0)
            return false;
        data += put;
        size -= put;
        offset += put;
    }
    return true;
}

// MP4 box sizes are big-endian. Reading through unsigned char keeps bytes from 0x80 up from being
// sign-extended into the higher bits.
quint32 be32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

void putBe32(char *p, quint32 value)
{
    // The highest byte goes first: the shift runs 24, 16, 8, 0.
    for (int i = 0; i < 4; ++i)
        p[i] = char(value >> (24 - 8 * i));
}

// Waits until the file's bytes are on the disk.
bool syncFile(const QString &path, QString *error)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    // The reason is read from errno before close is called, as close may overwrite it.
    if (fd < 0 || ::fdatasync(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

// Puts the telemetry as the second child of "moov", in the room the muxer kept after it, so that
// no chunk of the file moves.
bool insertTelemetry(const QString &path, const QVector<QByteArray> &records, QString *error)
{
    const int fd = ::open(nativePath(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // For failures while fd is still open. The callers build the text from errno in the argument,
    // that is, before the close in here can change it.
    auto fail = [&](const QString &why) {
        ::close(fd);
        *error = why;
        return false;
    };
    char head[8];
    if (!preadAll(fd, head, 8, 0) || std::memcmp(head + 4, "ftyp", 4) != 0)
        return fail(QStringLiteral("the written file does not begin with \"ftyp\""));
    // The first box's size is also the position of the next one, so an "ftyp" of 32 bytes puts
    // "moov" at 32.
    const qint64 moovAt = be32(head);
    if (!preadAll(fd, head, 8, moovAt) || std::memcmp(head + 4, "moov", 4) != 0)
        return fail(QStringLiteral("the written file has no \"moov\" after \"ftyp\""));
    const qint64 moovSize = be32(head);
    // Size of the "free" box straight after "moov", header included. It stays 0 when another box
    // follows, and the check against need below then fails.
    qint64 room = 0;
    if (preadAll(fd, head, 8, moovAt + moovSize) && std::memcmp(head + 4, "free", 4) == 0)
        room = be32(head);
    QByteArray moov(moovSize, Qt::Uninitialized);
    if (!preadAll(fd, moov.data(), moovSize, moovAt))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Size of the first child box, which starts right after the 8 bytes of the "moov" header.
    const qint64 firstChild = be32(moov.constData() + 8);
    const qint64 need = telemetryTrackBoxSize(records.size());
    // A box is never shorter than its 8-byte header, and the child must end within "moov";
    // otherwise the split below would cut at a wrong place.
    if (firstChild < 8 || 8 + firstChild > moovSize || need > room)
        return fail(QStringLiteral("no room for the telemetry in the written file"));
    const qint64 rest = room - need;
    // A remainder under 8 bytes cannot hold a box header of its own, so the telemetry box absorbs
    // it. Room 1000 and need 995 leave 5 bytes, all padding; need 600 leaves 400, which become a
    // new "free" box with no padding.
    const quint32 padding = rest < 8 ? quint32(rest) : 0;
    const qint64 insertAt = moovAt + 8 + firstChild;
    // The new box goes between the first child and the others, whose bytes stay as they were.
    QByteArray out = moov.left(8 + firstChild) + telemetryTrackBox(records, quint32(insertAt), padding)
        + moov.mid(8 + firstChild);
    // "moov" has grown by the telemetry box, so its own size field must follow.
    putBe32(out.data(), quint32(out.size()));
    // Only the header of the smaller "free" box is written; its content is left as it was. "moov"
    // and "free" together end where the old "free" box ended, so the media data stays put and the
    // chunk offsets in the sample tables remain valid.
    if (rest - padding >= 8) {
        char freeHead[8];
        putBe32(freeHead, quint32(rest - padding));
        std::memcpy(freeHead + 4, "free", 4);
        out.append(freeHead, 8);
    }
    // The file is changed by this one write only; a failure in the checks above leaves it as the
    // muxer wrote it.
    if (!pwriteAll(fd, out.constData(), out.size(), moovAt))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A write error may surface only at close, so its result counts. This branch does not use
    // fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// Default-constructed it means success, which is what "return {}" stands for in the copier.
struct Outcome
{
    ClipResult::Status status = ClipResult::Status::Done;
    QString message;
};

// Copies the packets of one file's pieces into path.
class FileCopier
{
public:
    // done: milliseconds of the plan copied so far; stopped: whether to give up (a cancel, or
    // another file of the clip failed).
    FileCopier(const FilePlan &plan, const QString &path, std::function<void(double)> done,
        std::function<bool()> stopped)
        : m_plan(plan)
        , m_path(path)
        , m_done(std::move(done))
        , m_stopped(std::move(stopped))
    { }

    // To be called once per object: offsets, last decoding times and the frame count run on from
    // piece to piece and are not reset.
    Outcome run(ClipFile *file, QVector<ClipSourcePart> *parts);

private:
    Outcome fail(const QString &message) { return { ClipResult::Status::Failed, message }; }
    Outcome copyPiece(const PieceProbe &probe, ClipSourcePart *part, QVector<QByteArray> *records);
    bool write(AVPacket *packet, int outIndex, QString *error);

    // A reference, so the plan must stay in place and unchanged until run returns.
    const FilePlan &m_plan;
    QString m_path;
    std::function<void(double)> m_done;
    std::function<bool()> m_stopped;
    // Milliseconds of the pieces already finished, added to the current piece's progress.
    double m_doneBefore = 0;
    AvOutput m_output;
    // Both indexes are -1 until run has made the streams; the sound index stays so when there is
    // no sound.
    int m_outVideo = -1;
    int m_outAudio = -1;
    // Where the next piece begins in the output; after the last piece it is the length of the
    // video.
    qint64 m_videoOffset = 0; // output video time base
    // The muxer wants decoding times that rise strictly within a stream. Starting from the lowest
    // value lets the first packet pass.
    qint64 m_lastVideoDts = std::numeric_limits<qint64>::min();
    qint64 m_lastAudioDts = std::numeric_limits<qint64>::min();
    qint64 m_frames = 0;
    double m_pieceDoneMs = 0;
};

bool FileCopier::write(AVPacket *packet, int outIndex, QString *error)
{
    packet->stream_index = outIndex;
    // The byte position belongs to the source file and means nothing in the new one.
    packet->pos = -1;
    // The muxer takes over the packet's data and leaves the packet blank, so the callers need not
    // release it and must not read its fields afterwards.
    const int result = av_interleaved_write_frame(m_output.get(), packet);
    if (result < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(displayPath(m_path), avErrorText(result));
        return false;
    }
    return true;
}

// Copies from the probed keyframe to the piece's end and makes that keyframe the zero of the
// piece's times. It adds m_videoOffset to place the piece behind the previous ones, then moves
// that offset on for the next piece.
Outcome FileCopier::copyPiece(const PieceProbe &probe, ClipSourcePart *part, QVector<QByteArray> *records)
{
    const QString name = probe.piece.media->fileName();
    QString why;
    AvInput input = openAvInput(probe.path, &why, false);
    if (!input)
        return fail(QStringLiteral("%1 cannot be read: %2").arg(displayPath(name), why));
    const int video = bestStream(input.get(), AVMEDIA_TYPE_VIDEO);
    // Sound is looked for only when the output has a stream to take it.
    const int audio = m_outAudio >= 0 ? bestStream(input.get(), AVMEDIA_TYPE_AUDIO) : -1;
    if (video < 0)
        return fail(QStringLiteral("%1 cannot be read: it holds no video").arg(displayPath(name)));
    const AVRational vtb = input->streams[video]->time_base;
    const AVRational atb = audio >= 0 ? input->streams[audio]->time_base : AVRational { 1, 1 };
    // Read from the output streams rather than remembered, because writing the header may replace
    // the time base that run proposed.
    const AVRational outVtb = m_output->streams[m_outVideo]->time_base;
    const AVRational outAtb
        = m_outAudio >= 0 ? m_output->streams[m_outAudio]->time_base : AVRational { 1, 1 };
    const qint64 startTs
        = input->streams[video]->start_time == AV_NOPTS_VALUE ? 0 : input->streams[video]->start_time;
    const qint64 key = probe.keyframePts;
    const qint64 endTs = startTs + av_rescale_q(probe.piece.toMs, kMs, vtb);
    const bool inclusive = probe.piece.endsAtMark;
    // Length of one picture in ticks, for packets that carry none: 30 frames a second at 1/90000
    // gives 3000. The minimum of 1 keeps time moving on coarse time bases.
    const qint64 frameTs = std::max<qint64>(1, av_rescale_q(1, av_inv_q(probe.frameRate), vtb));
    const qint64 keyAudio = av_rescale_q(key, vtb, atb);
    // When the picture on the end mark is included, the sound runs one picture longer to cover it.
    const qint64 audioEnd = av_rescale_q(inclusive ? endTs + frameTs : endTs, vtb, atb);
    // The same seek as in the probe, so reading begins at or before the keyframe found there.
    if (probe.seek && av_seek_frame(input.get(), video, probe.seekTs, AVSEEK_FLAG_BACKWARD) < 0)
        return fail(QStringLiteral("%1 cannot be read: cannot seek in it").arg(displayPath(name)));

    // A piece that ends at the mark includes a picture exactly on it. Otherwise the end is
    // exclusive.
    auto inRange = [&](qint64 pts) { return inclusive ? pts <= endTs : pts < endTs; };
    qint64 videoOffset = m_videoOffset;
    const qint64 audioOffset = m_outAudio >= 0 ? av_rescale_q(m_videoOffset, outVtb, outAtb) : 0;
    bool started = false;
    bool videoDone = false;
    // Without sound this side is finished from the start, so the loop can end on the video alone.
    bool audioDone = audio < 0;
    qint64 pieceEnd = 0; // past the last picture, from the keyframe, video time base
    qint64 lastPts = key;
    std::vector<AvPacket> pending; // pictures past the end that a later one in range may need
    AvPacket packet(av_packet_alloc());
    int sinceReport = 0;
    // Length including the lead from the keyframe. At least 1, as for the weights in writeClip.
    const double pieceMs = std::max<double>(1.0, double(probe.piece.toMs - probe.keyframeMs()));

    auto putVideo = [&](AVPacket *p) -> bool {
        const qint64 pts = p->pts;
        const qint64 dts = p->dts == AV_NOPTS_VALUE ? pts : p->dts;
        const qint64 duration = p->duration > 0 ? p->duration : frameTs;
        // Pictures arrive in decoding order, so the end is the furthest one seen and not that of
        // the last packet.
        pieceEnd = std::max(pieceEnd, pts - key + duration);
        lastPts = std::max(lastPts, pts);
        qint64 outDts = av_rescale_q(dts - key, vtb, outVtb) + videoOffset;
        // Moves the rest of the piece just far enough to keep decoding times rising. With a last
        // time of 1000 and a new one of 990, the offset grows by 11 and the packet gets 1001. The
        // presentation time takes the same 11, so the distance between the two is kept.
        if (outDts <= m_lastVideoDts) {
            // A join whose pictures wait longer for their decoding than the ones before.
            videoOffset += m_lastVideoDts + 1 - outDts;
            outDts = m_lastVideoDts + 1;
        }
        p->pts = av_rescale_q(pts - key, vtb, outVtb) + videoOffset;
        p->dts = outDts;
        p->duration = av_rescale_q(duration, vtb, outVtb);
        m_lastVideoDts = outDts;
        ++m_frames;
        return write(p, m_outVideo, &why);
    };

    for (;;) {
        // Checked for each packet, so that a cancel or a failure in another file takes effect
        // soon.
        if (m_stopped())
            return { ClipResult::Status::Cancelled, QStringLiteral("cancelled") };
        if (videoDone && audioDone)
            break;
        const int result = av_read_frame(input.get(), packet.get());
        // The end of the file is a normal end of the piece. Pictures still held in pending are
        // dropped then, as no picture in range came after them.
        if (result == AVERROR_EOF)
            break;
        if (result < 0) {
            return fail(QStringLiteral(
                "%1 cannot be read any more (%2): the card was taken out, or the file is damaged")
                            .arg(displayPath(name), avErrorText(result)));
        }
        if (packet->stream_index == video && !videoDone && packet->pts != AV_NOPTS_VALUE) {
            if (!started) {
                // A seek may land earlier than the wanted keyframe, so packets are skipped until
                // the one with exactly the probed time turns up. Starting elsewhere would leave
                // pictures without the ones they are decoded from.
                if (packet->pts == key && (packet->flags & AV_PKT_FLAG_KEY))
                    started = true;
                else {
                    av_packet_unref(packet.get());
                    continue;
                }
            }
            if (packet->pts < key) {
                av_packet_unref(packet.get()); // a picture that leans on the picture before the keyframe
            } else if (inRange(packet->pts)) {
                // The held pictures go first because they precede this one in decoding order and
                // it may refer to them. With an end of 6000 and the order 0, 9000, 3000, picture
                // 9000 is held, then written ahead of 3000; the piece then lasts past 9000.
                for (AvPacket &held : pending) {
                    if (!putVideo(held.get()))
                        return fail(why);
                }
                pending.clear();
                if (!putVideo(packet.get()))
                    return fail(why);
            } else if ((packet->flags & AV_PKT_FLAG_KEY) || pending.size() >= 32) {
                // A keyframe past the end, or 32 held pictures with none in range after them, ends
                // the video. What is held is not needed and is dropped.
                videoDone = true;
                pending.clear();
                av_packet_unref(packet.get());
            } else {
                // The clone holds its own reference to the data, so the reading packet can be
                // released and reused.
                pending.emplace_back(av_packet_clone(packet.get()));
                av_packet_unref(packet.get());
            }
            // Progress is reported once per 30 video packets, as each report sums the slots of all
            // files.
            if (++sinceReport >= 30) {
                sinceReport = 0;
                const double doneMs = double(av_rescale_q(lastPts - key, vtb, kMs));
                // Capped at the piece's planned length, since held pictures may carry lastPts past
                // the end.
                m_done(m_doneBefore + std::min(doneMs, pieceMs));
            }
        } else if (packet->stream_index == audio && !audioDone && packet->pts != AV_NOPTS_VALUE) {
            if (packet->pts >= audioEnd) {
                audioDone = true;
            } else if (packet->pts >= keyAudio && started) {
                // Sound is measured from the keyframe's time as well, converted to the sound
                // stream's base, so picture and sound keep their distance.
                const qint64 dts = packet->dts == AV_NOPTS_VALUE ? packet->pts : packet->dts;
                const qint64 outDts = av_rescale_q(dts - keyAudio, atb, outAtb) + audioOffset;
                // Where pictures are shifted at a join, a sound packet that would not come after
                // the last one written is left out.
                if (outDts > m_lastAudioDts) {
                    packet->pts = av_rescale_q(packet->pts - keyAudio, atb, outAtb) + audioOffset;
                    packet->dts = outDts;
                    packet->duration = av_rescale_q(packet->duration, atb, outAtb);
                    m_lastAudioDts = outDts;
                    if (!write(packet.get(), m_outAudio, &why))
                        return fail(why);
                }
            }
            // Harmless after a write, which has already left the packet blank.
            av_packet_unref(packet.get());
        } else {
            av_packet_unref(packet.get());
        }
    }
    if (!started)
        return fail(
            QStringLiteral("%1 cannot be read: its keyframe was not found again").arg(displayPath(name)));
    // The next piece starts where the last picture's duration ends, including the shifts made in
    // putVideo.
    m_videoOffset = videoOffset + av_rescale_q(pieceEnd, vtb, outVtb);

    // From here on times count from the recording's start and describe what was really copied:
    // from the keyframe, which may precede the requested start, to the end of the last picture.
    const qint64 keyMs = av_rescale_q(key - startTs, vtb, kMs);
    const qint64 endMs = av_rescale_q(key - startTs + pieceEnd, vtb, kMs);
    part->media = probe.piece.media;
    part->channel = m_plan.channel;
    part->clipFile = m_plan.fileName;
    part->fromMs = probe.piece.startMs + keyMs;
    part->toMs = probe.piece.startMs + endMs;
    const double fps = av_q2d(probe.frameRate);
    // Frame numbers count from 0 at the recording's start. 180000 ticks at 1/90000 are 2 seconds,
    // which at 30 frames a second is frame 60.
    part->firstFrame = std::llround(av_q2d(vtb) * double(key - startTs) * fps);
    part->lastFrame = std::llround(av_q2d(vtb) * double(lastPts - startTs) * fps);
    // Chosen by the copied span and not the requested one, so the telemetry covers the lead before
    // the mark too.
    const QVector<QByteArray> taken = recordsWithin(probe, keyMs, endMs);
    part->samples = taken.size();
    *records += taken;
    // The copied length, which run adds to m_doneBefore once this piece has succeeded.
    m_pieceDoneMs = double(endMs - keyMs);
    return {};
}

// Sets up the streams from the first piece, reserves room for the header, copies the pieces in
// order, finishes the file and then puts the telemetry in. file is filled only on success.
Outcome FileCopier::run(ClipFile *file, QVector<ClipSourcePart> *parts)
{
    const PieceProbe &first = m_plan.pieces.front();
    QString why;
    AvInput model = openAvInput(first.path, &why, false);
    if (!model)
        return fail(
            QStringLiteral("%1 cannot be read: %2").arg(displayPath(first.piece.media->fileName()), why));
    AVFormatContext *context = nullptr;
    const QByteArray native = nativePath(m_path);
    int result = avformat_alloc_output_context2(&context, nullptr, "mp4", native.constData());
    if (result < 0 || !context)
        return fail(avErrorText(result));
    // Handed over at once, so that the early returns below do not leak the context.
    m_output.reset(context);
    const int video = bestStream(model.get(), AVMEDIA_TYPE_VIDEO);
    const int audio = first.signature.hasAudio ? bestStream(model.get(), AVMEDIA_TYPE_AUDIO) : -1;
    for (int index : { video, audio }) {
        if (index < 0)
            continue;
        AVStream *out = avformat_new_stream(context, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, model->streams[index]->codecpar) < 0)
            return fail(QStringLiteral("cannot set up the clip file"));
        // Zero lets the MP4 muxer choose the tag itself; one taken over from another container
        // might be refused.
        out->codecpar->codec_tag = 0;
        // A proposal only, since the muxer may settle on another time base when the header is
        // written.
        out->time_base = model->streams[index]->time_base;
        if (index == video) {
            m_outVideo = out->index;
            out->avg_frame_rate = model->streams[index]->avg_frame_rate;
        } else {
            m_outAudio = out->index;
        }
    }
    // Only its parameters were needed; copyPiece opens each source anew.
    model.reset();

    // Summed over all pieces, because the header is reserved before the first packet is written
    // and cannot grow later. 10000 entries, for example, ask for 65536 + 400000 + 64 bytes plus
    // the telemetry box.
    qint64 entries = 0;
    qint64 recordCount = 0;
    for (const PieceProbe &probe : m_plan.pieces) {
        entries += probe.entries;
        recordCount += probe.records.size();
    }
    // The header's room: the sample tables, generously, and the telemetry.
    const qint64 room = 65536 + entries * 40 + telemetryTrackBoxSize(recordCount) + 64;
    result = avio_open(&context->pb, native.constData(), AVIO_FLAG_WRITE);
    if (result < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(displayPath(m_path), avErrorText(result)));
    AVDictionary *options = nullptr;
    // Makes the muxer keep this many bytes for "moov" ahead of the media data. What it does not
    // use becomes the "free" box that insertTelemetry draws on.
    av_dict_set(&options, "moov_size", QByteArray::number(room).constData(), 0);
    av_dict_set(&context->metadata, "comment", "Torva Viewer evidence clip", 0);
    result = avformat_write_header(context, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (result < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(displayPath(m_path), avErrorText(result)));

    QVector<QByteArray> records;
    for (const PieceProbe &probe : m_plan.pieces) {
        ClipSourcePart part;
        const Outcome outcome = copyPiece(probe, &part, &records);
        // Passed on as it is, so a cancel stays a cancel and does not turn into a failure.
        if (outcome.status != ClipResult::Status::Done)
            return outcome;
        parts->append(part);
        m_doneBefore += m_pieceDoneMs;
    }
    // Writes the sample tables into the reserved room, so it must come after the last packet and
    // before the telemetry.
    result = av_write_trailer(context);
    if (result < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(displayPath(m_path), avErrorText(result)));
    // Flushes the muxer's buffer and closes the file; insertTelemetry opens it again by its path
    // and must find everything there.
    result = avio_closep(&context->pb);
    if (result < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(displayPath(m_path), avErrorText(result)));
    if (!insertTelemetry(m_path, records, &why))
        return fail(QStringLiteral("cannot write %1: %2").arg(displayPath(m_path), why));

    file->fileName = m_plan.fileName;
    file->channel = m_plan.channel;
    // The time of the first keyframe actually copied, in the camera's clock.
    file->startMs = parts->isEmpty() ? m_plan.startMs : parts->front().fromMs;
    file->frames = m_frames;
    // The offset now points past the last picture: 900000 ticks at 1/90000 are 10 seconds.
    file->seconds = av_q2d(m_output->streams[m_outVideo]->time_base) * double(m_videoOffset);
    file->samples = records.size();
    file->whyNewFile = m_plan.why;
    return {};
}

QString relativeSourcePath(const QString &sourceFolder, const QString &path)
{
    const QString relative = QDir(sourceFolder).relativeFilePath(path);
    // A source outside the folder keeps its path as given rather than one that climbs out through
    // "..".
    return relative.startsWith(QLatin1String("..")) ? path : relative;
}

bool isInside(const QString &folder, const QString &path)
{
    const QString a = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash makes the comparison stop at whole folder names, so "/card2" is not inside
    // "/card". The folder itself counts as inside, and a root path that already ends in a slash
    // gets no second one.
    return b == a || b.startsWith(a.endsWith(QLatin1Char('/')) ? a : a + QLatin1Char('/'));
}

} // namespace

QString clipLeadText(double leadSeconds)
{
    // With one decimal, anything shorter would read "0.0 s".
    if (leadSeconds < 0.05)
        return {};
    return QStringLiteral("starts %1 s before the mark, at the previous keyframe")
        .arg(leadSeconds, 0, 'f', 1);
}

std::optional<qint64> parseClockText(const QString &text)
{
    // Date and time apart: the camera's clock has no summer-time gaps of this computer's zone.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Exactly a date and a time, with any number of spaces between them; a time without seconds
    // does not match the format below and gives no value.
    if (parts.size() != 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // UTC serves as a neutral scale for the camera's clock digits, and clockText turns them back
    // the same way.
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

QString clockText(qint64 ms, bool withMilliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
        .toString(withMilliseconds ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Expected problems come back in the result's status and message, and things merely left out go
// into its notes. progress may be null; otherwise it must live until the call returns, since
// worker threads use it.
ClipResult writeClip(const ClipRequest &request, WorkProgress *progress)
{
    ClipResult result;
    // Equal times pass, so a range may be a single moment.
    if (request.toMs < request.fromMs) {
        result.status = ClipResult::Status::BadRequest;
        result.message = QStringLiteral("the end lies before the start");
        return result;
    }
    // Checked before the output folder is made, so that a refused request leaves no trace on the
    // source.
    if (!request.sourceFolder.isEmpty() && isInside(request.sourceFolder, request.outputFolder)) {
        result.status = ClipResult::Status::BadRequest;
        result.message = QStringLiteral(
            "the output folder lies inside the source: the card is evidence and is not written to");
        return result;
    }
    const TRVLengthLookup length = request.length ? request.length : movieHeaderLengths();
    // A division given in the request wins; otherwise it is looked up from the range.
    const std::optional<int> division = request.division
        ? request.division
        : divisionCoveringStart(request.library, length, request.fromMs, request.toMs);
    if (!division) {
        result.status = ClipResult::Status::NothingCovered;
        result.message = QStringLiteral("no recording covers %1 to %2")
                             .arg(clockText(request.fromMs), clockText(request.toMs));
        return result;
    }
    result.division = *division;

    // Plan: which pieces go into which file, before anything is written.
    QVector<FilePlan> plans;
    for (int channel : request.channels) {
        const MediaRangeSelection selection
            = selectMediaRange(request.library, length, channel, *division, request.fromMs, request.toMs);
        for (const TRVMediaPtr &media : selection.unreadable)
            result.notes << QStringLiteral("%1 has no readable length and is left out")
                                .arg(displayPath(media->fileName()));
        // One channel without a recording does not end the request; the others can still give a
        // clip.
        if (selection.isEmpty()) {
            result.notes << QStringLiteral("no %1 %2 recording covers the range")
                                .arg(divisionName(*division), channelName(channel));
            continue;
        }
        for (const MediaRangeGap &gap : selection.gaps) {
            result.notes << QStringLiteral("%1: no recording from %2 to %3")
                                .arg(channelName(channel), clockText(gap.fromMs), clockText(gap.toMs));
        }
        QVector<PieceProbe> probes;
        QVector<QFuture<PieceProbe>> futures;
        // Probing opens and reads each file, so the pieces are probed side by side. The results
        // are collected in the selection's order, which the joining below relies on.
        for (const MediaRangePiece &piece : selection.pieces)
            futures.append(QtConcurrent::run(probePiece, piece));
        for (QFuture<PieceProbe> &future : futures)
            probes.append(future.result());
        // Points into plans, which may move its elements when it grows, so it is taken anew after
        // each append there.
        FilePlan *current = nullptr;
        // Counts the records of whole recordings and not just the part to be copied, so the file's
        // real number is not higher.
        qint64 currentRecords = 0;
        for (qsizetype i = 0; i < probes.size(); ++i) {
            const PieceProbe &probe = probes.at(i);
            if (!probe.error.isEmpty()) {
                const QString text = QStringLiteral("%1 cannot be used: %2")
                                         .arg(displayPath(probe.piece.media->fileName()), probe.error);
                if (!current) {
                    result.notes << text + QStringLiteral("; no %1 clip").arg(channelName(channel));
                    // Also tells the empty-plan check further down that a recording was there but
                    // failed.
                    result.message = text;
                } else {
                    result.notes << text
                            + QStringLiteral("; the %1 clip ends before it").arg(channelName(channel));
                }
                // The channel's later pieces are left out too, so its clip ends at the unusable
                // one instead of going on after it.
                break;
            }
            QString why;
            if (current) {
                const PieceProbe &previous = current->pieces.back();
                // Clock time from the previous piece's end to this one's start. A piece ending at
                // 60000 followed by one starting at 61500 gives 1500; an overlap comes out
                // negative and does not split the file.
                const qint64 gap
                    = probe.piece.startMs + probe.piece.fromMs - previous.piece.startMs - previous.piece.toMs;
                if (gap >= kMediaJoinToleranceMs)
                    why = QStringLiteral("a gap of %1 s before it").arg(double(gap) / 1000.0, 0, 'f', 1);
                else
                    why = previous.signature.differenceTo(probe.signature);
                // Looked at only when nothing else has already asked for a new file.
                if (why.isEmpty()
                    && currentRecords + probe.records.size() > qint64(TRVBlackBoxData::kMaxSamples))
                    why = QStringLiteral("the telemetry of one file would pass the reader's limit");
            }
            if (!current || !why.isEmpty()) {
                // The file's start is the keyframe's time and not the requested one. why is empty
                // when this is the channel's first file.
                plans.append({ channel, {}, why, {}, probe.piece.startMs + probe.keyframeMs() });
                current = &plans.back();
                currentRecords = 0;
            }
            current->pieces.append(probe);
            currentRecords += probe.records.size();
        }
    }
    if (plans.isEmpty()) {
        // A message left by a failed probe means that a recording existed but could not be used;
        // without one, nothing covered the range.
        result.status
            = result.message.isEmpty() ? ClipResult::Status::NothingCovered : ClipResult::Status::Failed;
        if (result.message.isEmpty()) {
            result.message
                = QStringLiteral("no %1 recording covers %2 to %3")
                      .arg(divisionName(*division), clockText(request.fromMs), clockText(request.toMs));
        }
        return result;
    }

    // Names in the camera's scheme; the first file of each channel shares its start so the two pair.
    qint64 firstStart = std::numeric_limits<qint64>::max();
    QSet<int> channelsSeen;
    for (const FilePlan &plan : plans)
        firstStart = std::min(firstStart, plan.startMs);
    // A mark at 10000 with the earliest keyframe at 8500 gives 1.5 seconds. When the recording
    // begins only after the mark, the value is 0 and not negative.
    result.leadSeconds = std::max<double>(0.0, double(request.fromMs - firstStart) / 1000.0);
    QSet<QString> names;
    for (FilePlan &plan : plans) {
        qint64 nameMs = plan.startMs;
        // A front file starting at 12:00:00.900 and a rear one at 12:00:01.100 are both named for
        // 12:00:00. Starts a second or more apart keep their own names.
        if (!channelsSeen.contains(plan.channel) && plan.startMs - firstStart < 1000)
            nameMs = firstStart;
        channelsSeen.insert(plan.channel);
        QString name = fileNameFor(*division, nameMs, plan.channel);
        // Files of one channel that begin in the same second would share a name, so the later one
        // moves on by a second. Only the name changes; plan.startMs stays.
        while (names.contains(name)) {
            nameMs += 1000;
            name = fileNameFor(*division, nameMs, plan.channel);
        }
        names.insert(name);
        plan.fileName = name;
        if (!plan.why.isEmpty())
            result.notes << QStringLiteral("%1 starts a new file: %2").arg(name, plan.why);
    }

    if (!QDir().mkpath(request.outputFolder)) {
        result.status = ClipResult::Status::Failed;
        result.message = QStringLiteral("cannot make the folder %1").arg(displayPath(request.outputFolder));
        return result;
    }
    OutputFiles outputs(request.outputFolder);
    QString why;
    for (const FilePlan &plan : plans) {
        // All names are registered before any copying starts, so a refused one ends the request
        // before the long work.
        if (outputs.add(plan.fileName, &why).isEmpty()) {
            result.status = ClipResult::Status::Failed;
            result.message = QStringLiteral("cannot write the clip: %1").arg(why);
            return result;
        }
    }
    if (outputs.add(QStringLiteral("clip.json"), &why).isEmpty()) {
        result.status = ClipResult::Status::Failed;
        result.message = QStringLiteral("cannot write the clip: %1").arg(why);
        return result;
    }

    // The sources are hashed beside the copying; each file once.
    QHash<QString, QFuture<QPair<QByteArray, QString>>> sourceHashes;
    for (const FilePlan &plan : plans) {
        for (const PieceProbe &probe : plan.pieces) {
            if (!sourceHashes.contains(probe.path)) {
                // The path is captured by value, because the loop variable is gone when the task
                // runs. The task also uses progress, which is why failing returns wait for the
                // hashes first.
                sourceHashes.insert(probe.path, QtConcurrent::run([path = probe.path, progress] {
                    QString error;
                    const QByteArray hash = fileSha256(path, &error, progress);
                    // The error travels with the hash, so the thread that collects the result can
                    // report it.
                    return qMakePair(hash, error);
                }));
            }
        }
    }
    auto waitHashes = [&] {
        for (auto &future : sourceHashes)
            future.waitForFinished();
    };

    // Each file is copied and hashed on its own thread: the cameras' files go side by side.
    std::vector<double> weights;
    double total = 0;
    for (const FilePlan &plan : plans) {
        double weight = 0;
        // Time from keyframe to end stands for the work of a piece. The minimum of 1 keeps total
        // above zero for the division in done.
        for (const PieceProbe &probe : plan.pieces)
            weight += double(std::max<qint64>(1, probe.piece.toMs - probe.keyframeMs()));
        weights.push_back(weight);
        total += weight;
    }
    // One slot per file: each copier stores into its own and sums them all, so reports from
    // several threads need no lock.
    auto doneMs = std::make_shared<std::vector<std::atomic<double>>>(plans.size());
    auto failed = std::make_shared<std::atomic<bool>>(false);
    struct Copied
    {
        Outcome outcome;
        ClipFile file;
        QVector<ClipSourcePart> parts;
        QString hashError;
    };
    QVector<QFuture<Copied>> copies;
    for (qsizetype i = 0; i < plans.size(); ++i) {
        const QString path = outputs.temporaryPath(plans.at(i).fileName);
        // plans is captured by reference and must not change from here until the results have been
        // collected below.
        copies.append(QtConcurrent::run([&plans, i, path, progress, doneMs, failed, total] {
            Copied copied;
            // A failure in one file stops the others, whose work could not be used anyway.
            auto stopped
                = [progress, failed] { return failed->load() || (progress && progress->cancelled()); };
            auto done = [progress, doneMs, i, total](double ms) {
                (*doneMs)[size_t(i)].store(ms);
                double sum = 0;
                for (const std::atomic<double> &each : *doneMs)
                    sum += each.load();
                if (progress)
                    progress->report(sum / total);
            };
            FileCopier copier(plans.at(i), path, done, stopped);
            copied.outcome = copier.run(&copied.file, &copied.parts);
            if (copied.outcome.status == ClipResult::Status::Done) {
                // The disk takes the bytes while they are hashed from memory.
                QString syncError;
                // syncError is captured by reference, so synced.result() must be waited for before
                // this scope ends, which the check below does on every path.
                QFuture<bool> synced
                    = QtConcurrent::run([path, &syncError] { return syncFile(path, &syncError); });
                // Read back from the finished file, telemetry included, so the hash covers the
                // bytes that are committed later.
                copied.file.sha256 = fileSha256(path, &copied.hashError, progress);
                if (!synced.result()) {
                    copied.outcome = { ClipResult::Status::Failed,
                        QStringLiteral("cannot write %1: %2").arg(displayPath(path), syncError) };
                    failed->store(true);
                    return copied;
                }
                struct stat info;
                // An empty hash stands for a read error or a cancel, and the progress object tells
                // which of the two to report.
                if (copied.file.sha256.isEmpty() || ::stat(nativePath(path).constData(), &info) != 0) {
                    copied.outcome = {
                        progress && progress->cancelled() ? ClipResult::Status::Cancelled
                                                          : ClipResult::Status::Failed,
                        QStringLiteral("cannot read back %1: %2").arg(plans.at(i).fileName, copied.hashError)
                    };
                } else {
                    copied.file.size = info.st_size;
                }
            }
            // A cancel by the user does not set the flag; the other copiers see it themselves
            // through progress.
            if (copied.outcome.status == ClipResult::Status::Failed)
                failed->store(true);
            return copied;
        }));
    }
    std::optional<Outcome> firstFailure;
    // Collected in plan order, whichever copy finishes first, so the manifest's order is steady.
    // Going through all the futures also ensures that no copier still uses plans.
    for (QFuture<Copied> &future : copies) {
        Copied copied = future.result();
        if (copied.outcome.status == ClipResult::Status::Done) {
            result.files.append(copied.file);
            result.sources += copied.parts;
        } else if (!firstFailure || firstFailure->status == ClipResult::Status::Cancelled) {
            // A copier stopped because of another's failure reports "cancelled", so a cancelled
            // outcome gives way to a later one. If the front was stopped by a failing rear file,
            // the user sees the rear's message.
            firstFailure = copied.outcome;
        }
    }
    if (firstFailure) {
        // The hash tasks still hold the progress pointer, so they must end before the caller gets
        // control back.
        waitHashes();
        result.status = firstFailure->status;
        result.message = firstFailure->message;
        return result;
    }
    for (ClipSourcePart &part : result.sources) {
        // Waits until this source is hashed; copying may well have finished earlier.
        const auto [hash, error] = sourceHashes[part.media->path()].result();
        struct stat info;
        if (hash.isEmpty() || ::stat(nativePath(part.media->path()).constData(), &info) != 0) {
            waitHashes();
            result.status = progress && progress->cancelled() ? ClipResult::Status::Cancelled
                                                              : ClipResult::Status::Failed;
            result.message = QStringLiteral("%1 cannot be read any more: %2")
                                 .arg(displayPath(part.media->fileName()), error);
            return result;
        }
        part.sha256 = hash;
        part.size = info.st_size;
    }
    // The last look at a cancel; after this the clip is written out to the end.
    if (progress && progress->cancelled()) {
        result.status = ClipResult::Status::Cancelled;
        result.message = QStringLiteral("cancelled");
        return result;
    }

    ClipManifestInfo info;
    info.program = request.program;
    info.sourceFolder = request.sourceFolder;
    info.fromMs = request.fromMs;
    info.toMs = request.toMs;
    info.zone = cameraZoneText(plans.front().pieces.front().path);
    // Built in the order of result.sources, because the two lists are matched by index.
    for (const ClipSourcePart &part : std::as_const(result.sources))
        info.relativePaths.append(relativeSourcePath(request.sourceFolder, part.media->path()));
    // Needs the hashes and sizes of both clip files and sources, so it can only be made now.
    const QByteArray manifest = clipManifestJson(result, info);
    const QString manifestTemp = outputs.temporaryPath(QStringLiteral("clip.json"));
    // The manifest is written under its temporary name first, and the commit runs only if that
    // succeeded.
    if (!writeWholeFile(manifestTemp, manifest, &why) || !outputs.commit(&why)) {
        result.status = ClipResult::Status::Failed;
        result.message = QStringLiteral("cannot write the clip: %1").arg(why);
        return result;
    }
    result.manifestPath = QDir(request.outputFolder).filePath(QStringLiteral("clip.json"));
    result.status = ClipResult::Status::Done;
    if (progress)
        progress->report(1.0);
    return result;
}
