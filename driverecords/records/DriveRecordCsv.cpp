/*
 * Gathers CSV fields in a one-megabyte buffer and passes it to the sink when the next field does
 * not fit. The caller must flush at the end, or the last piece stays behind.
 */
#include "DriveRecordCsv.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kBufferSize = 1 << 20;
} // namespace

CsvBuffer::CsvBuffer(CsvSink sink)
    : m_sink(std::move(sink))
    , m_buffer(kBufferSize)
{ }

void CsvBuffer::field(std::string_view text, bool last)
{
    // The extra byte is for the separator. A field larger than the whole buffer makes it grow.
    if (m_used + text.size() + 1 > m_buffer.size()) {
        flush();
        if (text.size() + 1 > m_buffer.size())
            m_buffer.resize(text.size() + 1);
    }
    std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
    m_used += text.size();
    m_buffer[m_used++] = last ? '\n' : ',';
}

void CsvBuffer::line(const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray text = fields.at(i).toUtf8();
        field({ text.constData(), std::size_t(text.size()) }, i == fields.size() - 1);
    }
}

bool CsvBuffer::flush()
{
    if (m_ok && m_used > 0)
        m_ok = m_sink(m_buffer.data(), m_used);
    // Emptied even after a refusal: later text is dropped and the sink is not called again.
    m_used = 0;
    return m_ok;
}
