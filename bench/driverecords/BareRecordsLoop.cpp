/*
 * Turns a binary file of fixed-size little-endian records into CSV text using only C stdio. The
 * first four bytes of a 12-byte header give the record count; each 68-byte record is then read
 * into one reused buffer, its fields are picked out by byte offset, and their text is appended to
 * one line buffer through a moving pointer. Reading ends at the count or at the first incomplete
 * record, so a file cut short still gives its whole records. The input is opened and closed here,
 * while the output stream stays the caller's to close.
 */
#include "BareRecordsLoop.h"

#include <cstdint>
#include <cstring>

namespace {

std::int16_t s16(const unsigned char *p)
{
    return std::int16_t(p[0] | (p[1] << 8));
}

std::uint16_t u16(const unsigned char *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::int32_t s32(const unsigned char *p)
{
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24);
}

// A negative value means there is none to show. Returns the length written, which the caller adds
// to its pointer.
int ruleA(char *o, int v)
{
    return v < 0 ? std::snprintf(o, 16, "-") : std::snprintf(o, 16, "%d", v);
}

int ruleB(char *o, int v)
{
    return std::snprintf(o, 16, "%s", v < 0 ? "-" : v == 0 ? "OFF" : "ON");
}

} // namespace

long bareObdRecordsToCsv(const char *path, std::FILE *out)
{
    static const char *const days[] = { "SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT" };
    static const char *const gears[] = { "-", "P", "R", "N", "D" };
    std::FILE *in = std::fopen(path, "rb");
    if (!in)
        return -1;
    unsigned char header[12];
    if (std::fread(header, 1, 12, in) != 12) {
        std::fclose(in);
        return -1;
    }
    const std::uint32_t count = std::uint32_t(header[0]) | std::uint32_t(header[1]) << 8
        | std::uint32_t(header[2]) << 16 | std::uint32_t(header[3]) << 24;
    std::fputs("No.,Seq,Date,Time,Day,Latitude,Longitude,Speed,GPS Speed,RPM,Distance,Battery,Accel.,Brake,"
               "R. Signal,L. Signal,Steering,Seat Belt,Fuel,Gear,Park Brake,Throttle,Temp.,X,Y,Z\n",
        out);
    unsigned char r[68];
    char line[512];
    long rows = 0;
    for (std::uint32_t i = 0; i < count && std::fread(r, 1, 68, in) == 68; ++i) {
        char *o = line;
        o += std::snprintf(o, 24, "%ld,", rows + 1);
        o += std::snprintf(o, 24, "%u,", unsigned(s32(r)));
        // The year byte counts from 1900: 124 prints as 2024.
        o += std::snprintf(o, 24, "%4d/%02d/%02d,", r[5] + 1900, r[6], r[7]);
        o += std::snprintf(o, 24, "%02d:%02d:%02d,", r[8], r[9], r[10]);
        o += std::snprintf(o, 24, "%s,", r[11] < 7 ? days[r[11]] : "-");
        o += std::snprintf(o, 24, "%04d.%04d,", u16(r + 12), u16(r + 14));
        o += std::snprintf(o, 24, "%05d.%04d,", u16(r + 16), u16(r + 18));
        // The comma overwrites the terminating zero left by snprintf, and the next field is
        // written right behind it. Columns don't follow byte order: Speed comes from offset 24,
        // GPS Speed from 20.
        o += ruleA(o, s16(r + 24)), *o++ = ',';
        o += ruleA(o, s16(r + 20)), *o++ = ',';
        o += ruleA(o, s16(r + 26)), *o++ = ',';
        const int distance = s32(r + 28);
        o += distance < 0 ? std::snprintf(o, 24, "-,") : std::snprintf(o, 24, "%.1f,", distance / 1000.0);
        const int battery = s16(r + 32);
        o += battery < 0 ? std::snprintf(o, 24, "-,") : std::snprintf(o, 24, "%.1f,", battery / 1000.0);
        o += ruleA(o, s16(r + 34)), *o++ = ',';
        o += ruleB(o, s16(r + 36)), *o++ = ',';
        o += ruleB(o, s16(r + 38)), *o++ = ',';
        o += ruleB(o, s16(r + 40)), *o++ = ',';
        const int swa = s16(r + 42);
        // Negative values are real here, so 9999 marks a missing one instead of the sign.
        o += swa == 9999 ? std::snprintf(o, 24, "-,") : std::snprintf(o, 24, "%d,", swa);
        o += ruleB(o, s16(r + 44)), *o++ = ',';
        const int gel = s16(r + 46);
        o += gel <= 0 ? std::snprintf(o, 24, "-,") : std::snprintf(o, 24, "%d,", gel);
        const int gep = s16(r + 48);
        o += std::snprintf(o, 24, "%s,", gep >= 1 && gep <= 4 ? gears[gep] : "-");
        const int sbk = s16(r + 50);
        o += std::snprintf(o, 24, "%s,", sbk == 0 ? "OFF" : sbk == 1 ? "ON" : "-");
        o += ruleA(o, s16(r + 52)), *o++ = ',';
        const int abt = s16(r + 54);
        o += abt == 9999 ? std::snprintf(o, 24, "-,") : std::snprintf(o, 24, "%.1f,", abt / 100.0);
        // The factor is 1/256, so a raw 256 prints as +1.00 and -128 as -0.50.
        o += std::snprintf(o, 24, "%+.2f,", s16(r + 60) * 0.00390625);
        o += std::snprintf(o, 24, "%+.2f,", s16(r + 62) * 0.00390625);
        o += std::snprintf(o, 24, "%+.2f\n", s16(r + 64) * 0.00390625);
        std::fwrite(line, 1, std::size_t(o - line), out);
        ++rows;
    }
    std::fclose(in);
    return rows;
}
