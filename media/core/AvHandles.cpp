#include "AvHandles.h"

#include "NativePath.h"

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

AvInput openAvInput(const QString &path, QString *error)
{
    AVFormatContext *context = nullptr;
    const QByteArray native = nativePath(path);
    int result = avformat_open_input(&context, native.constData(), nullptr, nullptr);
    if (result < 0) {
        *error = avErrorText(result);
        return nullptr;
    }
    AvInput input(context);
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        *error = avErrorText(result);
        return nullptr;
    }
    return input;
}
