#include "ByteSize.h"

#include <cstdio>
#include <cstring>

namespace {

const char kUnitLetters[] = "kMGTPEZY";
constexpr int kLastUnit = 7;

void formatInto(char (&text)[32], std::uint64_t bytes)
{
    using ull = unsigned long long;
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu B", ull(bytes));
        return;
    }

    std::uint64_t quotient = bytes;
    unsigned remainder = 0;
    bool sticky = false; // a lower step left something behind: a tie is not a real tie
    int unit = -1;
    for (;;) {
        if (unit >= 0 && remainder != 0)
            sticky = true;
        remainder = unsigned(quotient & 1023u);
        quotient >>= 10;
        ++unit;
        if (quotient < 1024 || unit == kLastUnit)
            break;
    }

    if (quotient >= 10) {
        const bool up = remainder > 512 || (remainder == 512 && ((quotient & 1u) || sticky));
        const std::uint64_t rounded = quotient + (up ? 1 : 0);
        // 1000 and more of a unit would need seven characters: carry into the next unit.
        if (rounded >= 1000 && unit < kLastUnit)
            std::snprintf(text, sizeof text, "1.0 %cB", kUnitLetters[unit + 1]);
        else
            std::snprintf(text, sizeof text, "%llu %cB", ull(rounded), kUnitLetters[unit]);
        return;
    }

    if (remainder >= 950) {
        const std::uint64_t whole = quotient + 1;
        if (whole == 10)
            std::snprintf(text, sizeof text, "10 %cB", kUnitLetters[unit]);
        else
            std::snprintf(text, sizeof text, "%llu.0 %cB", ull(whole), kUnitLetters[unit]);
        return;
    }

    // Tenths are hundredths of the 1024-based remainder, rounded half to even.
    unsigned tenths = remainder / 100;
    const unsigned rest = remainder % 100;
    if (rest > 50 || (rest == 50 && ((tenths & 1u) || sticky)))
        ++tenths;
    std::snprintf(text, sizeof text, "%llu.%u %cB", ull(quotient), tenths, kUnitLetters[unit]);
}

} // namespace

// Every text below is at most 6 characters; the wider scratch buffer keeps the compiler's
// truncation check quiet, and the copy keeps the caller's 7 bytes safe whatever happens.
void formatByteSize(char out[kByteSizeBufferSize], std::uint64_t bytes)
{
    char text[32];
    formatInto(text, bytes);
    std::strncpy(out, text, kByteSizeBufferSize - 1);
    out[kByteSizeBufferSize - 1] = '\0';
}

QString byteSizeString(std::uint64_t bytes)
{
    char text[kByteSizeBufferSize];
    std::memset(text, 0, sizeof text);
    formatByteSize(text, bytes);
    return QString::fromLatin1(text);
}
