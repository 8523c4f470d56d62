/*
 * Converts file names between raw bytes and QString without losing a byte. Decoding turns each
 * byte that is not part of valid UTF-8 into one lone low surrogate, and encoding finds those units
 * again and leaves the plain text between them to Qt. Both directions rest on the same base value
 * and the same strict validity test, so a change to one side needs the matching change to the
 * other.
 */
#include "NativePath.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Added to a kept byte and subtracted again on the way back: 0xFF becomes U+DCFF. Bytes below 0x80
// are valid on their own, so the units in use start at U+DC80.
constexpr char16_t kKeptByteBase = 0xDC00;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool isKeptByte(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Length of the valid UTF-8 sequence at data[0], or 0 when it is not one (overlong forms, encoded
// surrogates and values past U+10FFFF included, so that decoding stays the exact inverse).
qsizetype validSequenceLength(const unsigned char *data, qsizetype available, char32_t *value)
{
    const unsigned char lead = data[0];
    if (lead < 0x80) {
        *value = lead;
        return 1;
    }
    qsizetype length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (available < length)
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if (!isContinuation(data[i]))
            return 0;
        code = (code << 6) | (data[i] & 0x3F);
    }
    // The bytes C0 AF would give 0x2F, a slash, but that is below the two-byte minimum of 0x80, so
    // both are kept as single bytes.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *value = code;
    return length;
}

} // namespace

QString pathFromNative(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype i = 0;
    while (i < bytes.size()) {
        char32_t value = 0;
        const qsizetype length = validSequenceLength(data + i, bytes.size() - i, &value);
        if (length == 0) {
            path += QChar(char16_t(kKeptByteBase + data[i]));
            ++i;
            continue;
        }
        if (value >= 0x10000) {
            path += QChar(QChar::highSurrogate(value));
            path += QChar(QChar::lowSurrogate(value));
        } else {
            path += QChar(char16_t(value));
        }
        i += length;
    }
    return path;
}

QByteArray nativePath(const QString &path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0; // start of the run of plain text not yet converted
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path.at(i).unicode();
        // A low surrogate after a high one is half of a real character: U+1F480 is stored as D83D
        // DC80, and its second unit must not be taken for a kept byte.
        const bool afterHigh = i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode());
        if (!isKeptByte(unit) || afterHigh)
            continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += char(unit - kKeptByteBase);
        start = i + 1;
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

QString displayPath(const QString &path)
{
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool afterHigh = i > 0 && QChar::isHighSurrogate(shown.at(i - 1).unicode());
        if (isKeptByte(shown.at(i).unicode()) && !afterHigh)
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

bool openNativeForReading(QFile &file, const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // AutoCloseHandle makes file the owner of fd only once this open succeeds; until then it has
    // to be closed here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}
