/*
 * Checks the text made for a byte count through the function that fills a buffer, the one that
 * returns a string, and the command line tool. One table of numbers and texts feeds both the
 * direct comparison and the tool run, so a new row is tested in each. A separate sweep guards the
 * length limit for sizes the table has no row for.
 */
#include "ByteSize.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The text must match exactly, down to a single byte: 10752 is 10.5 kB and expects "10 kB", while
// 10753 expects "11 kB".
struct SizeCase
{
    std::uint64_t bytes;
    const char *text;
};

// The documented table, then the carry of 1000 to 1023 of a unit into the next.
const SizeCase kCases[] = {
    { 0, "0 B" },
    { 1023, "1023 B" },
    { 1024, "1.0 kB" },
    { 1536, "1.5 kB" },
    { 1587, "1.6 kB" },
    { 2047, "2.0 kB" },
    { 2048, "2.0 kB" },
    { 10165, "9.9 kB" },
    { 10166, "10 kB" },
    { 10752, "10 kB" },
    { 10753, "11 kB" },
    { 1048064, "1.0 MB" },
    { 7948206080ull, "7.4 GB" },
    { 15931539456ull, "15 GB" },
    { 18446744073709551615ull, "16 EB" },
    { 999ull * 1024 + 511, "999 kB" },
    { 999ull * 1024 + 512, "1.0 MB" }, // rounds to 1000 kB
    { 1023ull * 1024, "1.0 MB" },
    { 1000ull << 30, "1.0 TB" },
};

TEST(ByteSize, Table)
{
    for (const SizeCase &c : kCases) {
        char buffer[kByteSizeBufferSize];
        // Filled with 'x' so that a missing terminator shows up in the comparison instead of being
        // hidden by a stray zero byte.
        std::memset(buffer, 'x', sizeof buffer);
        formatByteSize(buffer, c.bytes);
        EXPECT_STREQ(buffer, c.text) << c.bytes;
        EXPECT_EQ(byteSizeString(c.bytes), QLatin1String(c.text)) << c.bytes;
    }
}

TEST(ByteSize, StaysWithinSixCharacters)
{
    // Walk every power of two and its neighbours, and the edges of each unit.
    for (int shift = 0; shift < 64; ++shift) {
        // With shift 20, base * 1000 / 1024 is 1024000, exactly 1000 kB. From shift 55 up the
        // product wraps, which is well defined for unsigned numbers and still yields a usable
        // input.
        const std::uint64_t base = std::uint64_t(1) << shift;
        for (const std::uint64_t n : { base - 1, base, base + 1, base * 1000 / 1024, base / 1024 * 1023 }) {
            EXPECT_LE(byteSizeString(n).size(), 6) << n;
        }
    }
}

TEST(ByteSize, ToolPrintsOneLinePerNumber)
{
    QStringList args = { QStringLiteral("bytesize") };
    QString expected;
    for (const SizeCase &c : kCases) {
        args.append(QString::number(c.bytes));
        expected += QLatin1String(c.text) + QLatin1Char('\n');
    }
    QString out, err;
    EXPECT_EQ(testsupport::runProgram(testsupport::toolPath(), args, &out, &err), 0) << qPrintable(err);
    EXPECT_EQ(out, expected);

    // A negative number is a usage error: status 2 and nothing on standard output.
    EXPECT_EQ(testsupport::runProgram(
                  testsupport::toolPath(), { QStringLiteral("bytesize"), QStringLiteral("-1") }, &out, &err),
        2);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
