#include "AvHandles.h"

#include "NativePath.h"
#include "TRVLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace {

// FFmpeg's notes go to the diagnostic log, never to the user's terminal: its errors as warnings,
// the rest (notes on streams it was not asked to decode) dropped.
void logAvMessage(void *context, int level, const char *format, va_list args)
{
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, args, line, int(sizeof line), &prefix);
    TRVWarn() << "FFmpeg:" << QString::fromUtf8(line).trimmed();
}

} // namespace

void routeAvLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(logAvMessage); });
}

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

AvInput openAvInput(const QString &path, QString *error, bool probeStreams)
{
    routeAvLog();
    AVFormatContext *context = nullptr;
    const QByteArray native = nativePath(path);
    int result = avformat_open_input(&context, native.constData(), nullptr, nullptr);
    if (result < 0) {
        *error = avErrorText(result);
        return nullptr;
    }
    AvInput input(context);
    if (!probeStreams)
        return input;
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        *error = avErrorText(result);
        return nullptr;
    }
    return input;
}
