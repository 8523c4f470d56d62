#pragma once

#include <QStringConverter>
#include <QStringView>

#include <cstdint>
#include <cstdio>
#include <string>

// Output of the commands that print one row per sample or recording: rows are built in one reused byte
// buffer and written in large blocks. Numbers are formatted without the locale, exactly as
// QString::number and "%.*f" format them. On stdout every block goes through toolWrite, so a lost
// write is told and turns the exit status into a failure.
class ToolLineBuffer
{
public:
    explicit ToolLineBuffer(std::FILE *stream = stdout);
    ~ToolLineBuffer();
    ToolLineBuffer(const ToolLineBuffer &) = delete;
    ToolLineBuffer &operator=(const ToolLineBuffer &) = delete;

    void append(char c) { m_bytes.push_back(c); }
    void appendLatin1(const char *text);
    void appendUnsigned(std::uint64_t value);
    void appendSigned(std::int64_t value);
    // Fixed notation with the given decimals, as "%.*f".
    void appendFixed(double value, int decimals);
    void appendUtf8(QStringView text);
    // UTF-8 with backslash, tab, newline and carriage return escaped, as escapedField().
    void appendEscaped(QStringView text);
    // The same of bytes that are all ASCII.
    void appendEscapedAscii(const char *text, std::size_t size);

    // Ends the row; the buffer goes out once it holds a block.
    void endLine();
    void flush();
    // Whether a block could not be written; nothing more goes out then.
    bool failed() const { return m_failed; }

    // The bytes not yet written.
    const std::string &pending() const { return m_bytes; }

private:
    bool appendPlainAscii(QStringView text); // false, with nothing appended, when text needs more
    // Adds one to the last digit of the number that starts at start, carrying through nines.
    void roundUpLastDigit(std::size_t start);

    std::FILE *m_stream;
    std::string m_bytes;
    bool m_failed = false;
    QStringEncoder m_encoder;
};
