#pragma once

#include <QString>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// Owners of FFmpeg's contexts: each is released however the work ends.
struct AvInputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
using AvInput = std::unique_ptr<AVFormatContext, AvInputCloser>;

// An output context and the file it writes; the file is closed before the context is freed.
struct AvOutputCloser
{
    void operator()(AVFormatContext *context) const
    {
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
using AvOutput = std::unique_ptr<AVFormatContext, AvOutputCloser>;

struct AvPacketFree
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using AvPacket = std::unique_ptr<AVPacket, AvPacketFree>;

struct AvCodecParametersFree
{
    void operator()(AVCodecParameters *parameters) const { avcodec_parameters_free(&parameters); }
};
using AvCodecParameters = std::unique_ptr<AVCodecParameters, AvCodecParametersFree>;

// FFmpeg's own messages into the diagnostic log from now on (openAvInput does it).
void routeAvLog();

// FFmpeg's text for an error code.
QString avErrorText(int code);

// Opens a file for reading (its path's own bytes). Null with the reason in *error. An MP4 states
// its streams in its header: probeStreams false skips decoding a few pictures to learn the rest.
AvInput openAvInput(const QString &path, QString *error, bool probeStreams = true);
