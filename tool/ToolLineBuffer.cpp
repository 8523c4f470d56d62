#include "ToolLineBuffer.h"

#include "NativePath.h"
#include "ToolCommands.h"

#include <QString>

#include <charconv>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kBlock = 64 * 1024;

} // namespace

ToolLineBuffer::ToolLineBuffer(std::FILE *stream)
    : m_stream(stream)
    , m_encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)
{
    m_bytes.reserve(kBlock + 1024);
}

ToolLineBuffer::~ToolLineBuffer()
{
    flush();
}

void ToolLineBuffer::appendLatin1(const char *text)
{
    m_bytes += text;
}

void ToolLineBuffer::appendUnsigned(std::uint64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_bytes.append(digits, result.ptr);
}

void ToolLineBuffer::appendSigned(std::int64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_bytes.append(digits, result.ptr);
}

void ToolLineBuffer::appendFixed(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 1 || decimals > 20) {
        // Infinities keep the text they always had.
        appendUtf8(QString::asprintf("%.*f", decimals, value));
        return;
    }
    if (value == 0.0)
        value = 0.0; // a negative zero prints without its sign
    // Room for the largest finite double in fixed notation with the decimals and one more.
    char digits[400];
    // A value exactly halfway between two results is rounded away from zero, where to_chars would
    // round to even. It is halfway exactly when value * 2^(decimals + 1) is an odd integer; then its
    // expansion ends in a 5 one place further, which is dropped and rounded up by hand.
    const double scaled = std::ldexp(value, decimals + 1);
    const bool halfway = std::isfinite(scaled) && std::fabs(std::fmod(scaled, 2.0)) == 1.0;
    const int shown = halfway ? decimals + 1 : decimals;
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, shown);
    if (result.ec != std::errc()) {
        appendUtf8(QString::asprintf("%.*f", decimals, value));
        return;
    }
    if (!halfway) {
        m_bytes.append(digits, result.ptr);
        return;
    }
    const std::size_t start = m_bytes.size();
    m_bytes.append(digits, result.ptr - 1);
    roundUpLastDigit(start);
}

void ToolLineBuffer::roundUpLastDigit(std::size_t start)
{
    std::size_t i = m_bytes.size();
    while (i > start) {
        char &c = m_bytes[--i];
        if (c == '.')
            continue;
        if (c == '-')
            break;
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    // Every digit was a 9: one more digit in front, after the sign.
    const std::size_t first = start + (m_bytes[start] == '-' ? 1 : 0);
    m_bytes.insert(m_bytes.begin() + std::ptrdiff_t(first), '1');
}

void ToolLineBuffer::appendUtf8(QStringView text)
{
    const std::size_t start = m_bytes.size();
    m_bytes.resize(start + std::size_t(m_encoder.requiredSpace(text.size())));
    char *end = m_encoder.appendToBuffer(m_bytes.data() + start, text);
    m_bytes.resize(std::size_t(end - m_bytes.data()));
    if (m_encoder.hasError()) {
        // A lone surrogate: a byte of a name that is not UTF-8 goes out as that byte, as toolOut
        // writes it; any other one as '?', as QString::toUtf8 writes it.
        m_encoder.resetState();
        const QByteArray bytes = nativePath(text.toString());
        m_bytes.resize(start);
        m_bytes.append(bytes.constData(), std::size_t(bytes.size()));
    }
}

// Plain ASCII, as most names and paths are, is its own UTF-8 and has nothing to escape.
bool ToolLineBuffer::appendPlainAscii(QStringView text)
{
    const std::size_t start = m_bytes.size();
    const auto size = std::size_t(text.size());
    m_bytes.resize(start + size);
    char *out = m_bytes.data() + start;
    const char16_t *in = text.utf16();
    std::size_t i = 0;
#ifdef __SSE2__
    // Eight characters at a time: the rows' paths are long and nearly always plain.
    const __m128i high = _mm_set1_epi16(qint16(0xff80));
    const __m128i backslash = _mm_set1_epi16(u'\\'), tab = _mm_set1_epi16(u'\t');
    const __m128i newline = _mm_set1_epi16(u'\n'), ret = _mm_set1_epi16(u'\r');
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        // All ones where the character is below 0x80, and where it is one that must be escaped.
        const __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(chars, high), _mm_setzero_si128());
        const __m128i special
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, backslash), _mm_cmpeq_epi16(chars, tab)),
                _mm_or_si128(_mm_cmpeq_epi16(chars, newline), _mm_cmpeq_epi16(chars, ret)));
        if (_mm_movemask_epi8(plain) != 0xffff || _mm_movemask_epi8(special) != 0) {
            m_bytes.resize(start);
            return false;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(chars, chars));
    }
#endif
    for (; i < size; ++i) {
        const char16_t u = in[i];
        if (u >= 0x80 || u == u'\\' || u == u'\t' || u == u'\n' || u == u'\r') {
            m_bytes.resize(start);
            return false;
        }
        out[i] = char(u);
    }
    return true;
}

void ToolLineBuffer::appendEscaped(QStringView text)
{
    if (appendPlainAscii(text))
        return;
    const std::size_t start = m_bytes.size();
    // The escaped characters are ASCII, and UTF-8 never uses ASCII bytes inside a longer sequence,
    // so escaping the encoded bytes gives the same text as escaping the characters.
    appendUtf8(text);
    std::size_t special = start;
    const std::size_t size = m_bytes.size();
    while (special < size) {
        const char c = m_bytes[special];
        if (c == '\\' || c == '\t' || c == '\n' || c == '\r')
            break;
        ++special;
    }
    if (special == size)
        return;
    std::string tail = m_bytes.substr(special);
    m_bytes.resize(special);
    for (const char c : tail) {
        switch (c) {
        case '\\':
            m_bytes += "\\\\";
            break;
        case '\t':
            m_bytes += "\\t";
            break;
        case '\n':
            m_bytes += "\\n";
            break;
        case '\r':
            m_bytes += "\\r";
            break;
        default:
            m_bytes.push_back(c);
        }
    }
}

namespace {

bool isEscaped(char c)
{
    return c == '\\' || c == '\t' || c == '\n' || c == '\r';
}

// How many bytes from text on need no escape.
std::size_t plainRun(const char *text, std::size_t size)
{
    std::size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, as nearly every path has nothing to escape.
    const __m128i backslash = _mm_set1_epi8('\\'), tab = _mm_set1_epi8('\t');
    const __m128i newline = _mm_set1_epi8('\n'), ret = _mm_set1_epi8('\r');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i special
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, tab)),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, newline), _mm_cmpeq_epi8(bytes, ret)));
        if (const int mask = _mm_movemask_epi8(special))
            return i + std::size_t(__builtin_ctz(unsigned(mask)));
    }
#endif
    while (i < size && !isEscaped(text[i]))
        ++i;
    return i;
}

} // namespace

void ToolLineBuffer::appendEscapedAscii(const char *text, std::size_t size)
{
    for (;;) {
        const std::size_t run = plainRun(text, size);
        m_bytes.append(text, run);
        if (run == size)
            return;
        const char c = text[run];
        m_bytes += c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
        text += run + 1;
        size -= run + 1;
    }
}

void ToolLineBuffer::endLine()
{
    m_bytes.push_back('\n');
    if (m_bytes.size() >= kBlock)
        flush();
}

void ToolLineBuffer::flush()
{
    if (!m_bytes.empty() && m_stream && !m_failed) {
        if (m_stream == stdout)
            m_failed = !toolWrite(m_bytes.data(), m_bytes.size());
        else
            m_failed = std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_stream) != m_bytes.size()
                || std::ferror(m_stream);
    }
    m_bytes.clear();
}
