/*
 * Reads recordings through libavformat and libavcodec and builds damaged copies of them in memory.
 * samplesOf() gives the byte ranges that writtenWhileRecording() copies into a file without an
 * index, while findBox() locates the boxes that are to be cut or patched. The other readers
 * measure a file from outside: its decoded frame codes, audio packets and stream lengths. A file
 * that cannot be opened gives empty or zero results, not an error.
 */
#include "DamagedRecordings.h"

#include "ClipMaker.h"

#include <QFile>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace damaged {

namespace {

quint32 be32(const QByteArray &data, qint64 at)
{
    // The bytes are read as unsigned; a plain char of 0x80 or more could be negative and would
    // spoil the higher bits when widened.
    const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

void putBE32(QByteArray &data, qint64 at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char(value >> (24 - 8 * i));
}

struct Input
{
    AVFormatContext *format = nullptr;
    explicit Input(const QString &path)
    {
        // avformat_open_input() frees the context itself when it fails. When only the stream info
        // fails, the context is closed here and set to null, so callers need to test just that
        // pointer, and the destructor may close it again without harm.
        if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            format = nullptr;
        else if (avformat_find_stream_info(format, nullptr) < 0)
            avformat_close_input(&format);
    }
    ~Input() { avformat_close_input(&format); }
};

} // namespace

QVector<Sample> samplesOf(const QString &path)
{
    QVector<Sample> samples;
    Input input(path);
    if (!input.format)
        return samples;
    AVPacket *packet = av_packet_alloc();
    while (av_read_frame(input.format, packet) >= 0) {
        const bool video
            = input.format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        samples.append({ packet->pos, packet->size, video });
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // The demuxer may hand out packets of the two tracks in another order than they are stored,
    // and the rebuilt file needs the stored order.
    std::sort(
        samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.offset < b.offset; });
    return samples;
}

QVector<int> frameCodes(const QString &path)
{
    QVector<int> codes;
    Input input(path);
    if (!input.format)
        return codes;
    const int stream = av_find_best_stream(input.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
        return codes;
    const AVCodec *codec = avcodec_find_decoder(input.format->streams[stream]->codecpar->codec_id);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, input.format->streams[stream]->codecpar);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return codes;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // Takes out each picture that is ready, because one packet may give none or several. Pixels
    // come from the first plane, and rows are linesize apart, which can be more than the picture's
    // width.
    const auto drain = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            const AVFrame *f = frame;
            codes.append(readFrameCode(
                f->width, f->height, [f](int x, int y) { return int(f->data[0][y * f->linesize[0] + x]); }));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input.format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over. Without it, and the drain after it,
    // pictures held back for reordering would be missing from the end.
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return codes;
}

qint64 audioPackets(const QString &path)
{
    const QVector<Sample> samples = samplesOf(path);
    return std::count_if(samples.cbegin(), samples.cend(), [](const Sample &s) { return !s.video; });
}

QPair<double, double> streamSeconds(const QString &path)
{
    QPair<double, double> seconds { 0, 0 };
    Input input(path);
    if (!input.format)
        return seconds;
    for (unsigned i = 0; i < input.format->nb_streams; ++i) {
        const AVStream *stream = input.format->streams[i];
        // The duration counts time base units: 180000 units of 1/90000 s are 2 s. An unknown
        // duration is negative and becomes 0.
        const double length = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base) : 0;
        (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? seconds.first : seconds.second) = length;
    }
    return seconds;
}

Box findBox(const QByteArray &file, const QByteArray &path)
{
    // The search window shrinks to the inside of each box found, so a box at 100 of size 60 is
    // searched from 108 to 160. Offsets stay relative to the whole file, and the first box of a
    // type is taken, such as the first "trak".
    qint64 begin = 0;
    qint64 end = file.size();
    Box found;
    for (const QByteArray &type : path.split('/')) {
        bool hit = false;
        for (qint64 at = begin; end - at >= 8;) {
            const qint64 size = be32(file, at);
            // A size below 8 would stall the walk or step into the header, and one beyond the
            // window would leave it, so the search ends there. The special sizes 0 and 1 are
            // therefore not followed.
            if (size < 8 || size > end - at)
                break;
            if (file.mid(at + 4, 4) == type) {
                found = { at, size };
                begin = at + 8;
                end = at + size;
                hit = true;
                break;
            }
            at += size;
        }
        if (!hit)
            return {};
    }
    return found;
}

QByteArray writtenWhileRecording(const QByteArray &healthy, const QVector<Sample> &samples, int fps,
    const QVector<QByteArray> &records, bool mdatSizeZero, QVector<qint64> *videoEnds)
{
    const Box ftyp = findBox(healthy, "ftyp");
    QByteArray out = healthy.mid(ftyp.offset, ftyp.size);
    const qint64 mdatAt = out.size();
    out.append(8, '\0');
    out.replace(mdatAt + 4, 4, "mdat");
    int video = 0;
    for (const Sample &sample : samples) {
        // The count covers video frames already written, so at 30 fps records go before frames 0,
        // 30, 60 and so on. Audio samples in between neither get a record nor move the count.
        if (sample.video && video % fps == 0 && video / fps < records.size())
            out.append(records.at(video / fps));
        out.append(healthy.mid(sample.offset, sample.size));
        if (sample.video) {
            ++video;
            if (videoEnds)
                videoEnds->append(out.size());
        }
    }
    // The size is known only now. Zero means in the MP4 format that the box runs to the end of the
    // file.
    putBE32(out, mdatAt, mdatSizeZero ? 0 : quint32(out.size() - mdatAt));
    return out;
}

QByteArray halfIndexed(const QByteArray &healthy)
{
    QByteArray out = healthy;
    for (const char *table : { "moov/trak/mdia/minf/stbl/stsz", "moov/trak/mdia/minf/stbl/stco" }) {
        const Box box = findBox(out, table);
        // Both tables start with 8 bytes of header and 4 of version and flags. "stsz" has a common
        // sample size before its count, hence 16 and not 12. Just the counts are halved, say 180
        // to 90; box sizes and entries stay, so no media byte moves.
        const qint64 countAt = box.offset + (QByteArray(table).endsWith("stsz") ? 16 : 12);
        putBE32(out, countAt, be32(out, countAt) / 2);
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // write() may only fill the buffer, so the flush is what brings a full disk to light.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace damaged
