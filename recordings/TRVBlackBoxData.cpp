/*
 * Walks the boxes of an MP4 file to its telemetry table and turns the records the table points to
 * into three parallel arrays. The path form opens a file source and hands it to readFromSource,
 * which clears the arrays, lets walkToTable find the table and has readSamples fetch the records
 * through it. For each record, appendRecord decodes the fields and adds one element to each array.
 * A failed walk leaves the arrays empty, while a failed record read keeps the samples gathered
 * before it.
 */
#include "TRVBlackBoxData.h"

#include "TRVFileTelemetrySource.h"
#include "TelemetryRecordLayout.h"
#include "TelemetryText.h"

#include <cstring>

namespace {

constexpr std::uint64_t kOffsetLimit = std::uint64_t(1) << 32;

// Puts the bytes together most significant first, whatever the host's byte order; *value stays
// untouched when the read fails.
bool read32(TRVTelemetrySource &source, std::uint32_t offset, std::uint32_t *value)
{
    unsigned char bytes[4];
    if (!source.readAt(offset, bytes, sizeof bytes))
        return false;
    *value = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8
        | std::uint32_t(bytes[3]);
    return true;
}

// The array reference admits only four-character literals, and the terminator is left out of the
// comparison.
bool readType(TRVTelemetrySource &source, std::uint32_t offset, const char (&type)[5])
{
    char bytes[4];
    return source.readAt(offset, bytes, sizeof bytes) && std::memcmp(bytes, type, 4) == 0;
}

// Reads the size of the box at *position and moves past the box.
bool skipBox(TRVTelemetrySource &source, std::uint32_t *position)
{
    std::uint32_t size = 0;
    if (!read32(source, *position, &size))
        return false;
    *position += size; // 32-bit sum, as the camera's offsets are
    return true;
}

// Enters the box at *position: its size must be readable, its contents start 8 bytes in.
bool enterBox(TRVTelemetrySource &source, std::uint32_t *position)
{
    std::uint32_t unused = 0;
    if (!read32(source, *position, &unused))
        return false;
    *position += 8;
    return true;
}

std::int32_t integerField(const char *record, telemetryrecord::Field field)
{
    return std::int32_t(parseTelemetryInteger(record + field.offset, field.room));
}

double decimalField(const char *record, telemetryrecord::Field field)
{
    return parseTelemetryDecimal(record + field.offset, field.room);
}

} // namespace

void TRVBlackBoxData::clear()
{
    m_GSensors.clear();
    m_vGSensorData.clear();
    m_vGpsData.clear();
}

bool TRVBlackBoxData::ExtractStreamInformation(const char *path)
{
    return readStreamInformation(path) == ReadResult::Read;
}

TRVBlackBoxData::ReadResult TRVBlackBoxData::readStreamInformation(const char *path)
{
    clear();
    TRVFileTelemetrySource source(path);
    if (!source.isOpen())
        return ReadResult::CannotOpen;
    return readFromSource(source);
}

TRVBlackBoxData::ReadResult TRVBlackBoxData::readFromSource(TRVTelemetrySource &source)
{
    // Callers may come here directly with their own source, so old samples are dropped here too.
    clear();
    Table table;
    if (!walkToTable(source, &table))
        return ReadResult::NoTrack;
    readSamples(source, table);
    return ReadResult::Read;
}

bool TRVBlackBoxData::walkToTable(TRVTelemetrySource &source, Table *table)
{
    std::uint32_t first = 0;
    if (!read32(source, 0, &first) || !readType(source, 4, "ftyp") || !readType(source, 8, "isom"))
        return false;
    std::uint32_t unused = 0;
    if (!read32(source, first, &unused) || !readType(source, first + 4, "moov"))
        return false;

    // The first box's size is also the offset of the second: with a size of 32, "moov" is read at
    // 36 and its children start at 40. From here on boxes are chosen by position alone; their
    // types are not compared.
    std::uint32_t position = first + 8;
    // moov: skip one child, enter the second.
    if (!skipBox(source, &position) || !enterBox(source, &position))
        return false;
    // Skip one, enter the second.
    if (!skipBox(source, &position) || !enterBox(source, &position))
        return false;
    // Skip three, enter the fourth.
    for (int i = 0; i < 3; ++i) {
        if (!skipBox(source, &position))
            return false;
    }
    if (!enterBox(source, &position))
        return false;
    // Skip one; the second is the sample table.
    if (!skipBox(source, &position) || !read32(source, position, &table->limit))
        return false;
    table->base = position + 16;
    return true;
}

void TRVBlackBoxData::readSamples(TRVTelemetrySource &source, const Table &table)
{
    char record[telemetryrecord::kSize];
    // count() grows by one with each appended record, so the cap holds without a counter of its
    // own.
    for (std::uint32_t i = 0; i < table.limit && count() < kMaxSamples; ++i) {
        // Entries past the 32-bit range cannot be addressed; wrapping would revisit the table.
        const std::uint64_t entry = std::uint64_t(table.base) + 16 * std::uint64_t(i);
        // Entries lie 16 bytes apart: with base 1000, entry 2 is read at 1032. Checking the 64-bit
        // value first keeps the cast below from losing bits.
        if (entry >= kOffsetLimit)
            break;
        // Only the first four bytes of an entry are used, as the file offset of its record.
        std::uint32_t offset = 0;
        if (!read32(source, std::uint32_t(entry), &offset) || !source.readAt(offset, record, sizeof record))
            break; // a record that cannot be read whole ends the walk; the samples so far stay
        if (std::memcmp(record, telemetryrecord::kSignature, 3) != 0)
            break;
        appendRecord(record);
    }
}

// Both raw arrays and the reading in g must grow together here, or index i would no longer mean
// the same sample in all three.
void TRVBlackBoxData::appendRecord(const char *record)
{
    using namespace telemetryrecord;
    TRVAviGSensorData::Record gsensor;
    gsensor.X = integerField(record, kX);
    gsensor.Y = integerField(record, kY);
    gsensor.Z = integerField(record, kZ);
    gsensor.T = integerField(record, kT);
    m_vGSensorData.push_back(TRVAviGSensorData::aviGSensorDataWithData(&gsensor));
    ParseGSensor(&gsensor, sizeof gsensor);

    TRVAviGpsData::Record gps;
    gps.Latitude = decimalField(record, kLatitude);
    gps.Longitude = decimalField(record, kLongitude);
    gps.HDOP = decimalField(record, kHdop);
    gps.SpeedOverGround = decimalField(record, kSpeed);
    gps.NS = record[kNS];
    gps.EW = record[kEW];
    gps.SatelliteUsedCount
        = std::uint32_t(parseTelemetryInteger(record + kSatellites.offset, kSatellites.room));
    // Only the low byte is kept, so 257 is stored as 1.
    gps.unit = std::uint8_t(parseTelemetryInteger(record + kUnit.offset, kUnit.room) & 0xff);
    m_vGpsData.push_back(TRVAviGpsData::aviGpsDataWithData(&gps));
}

bool TRVBlackBoxData::ParseGSensor(const TRVAviGSensorData::Record *record, std::size_t)
{
    // A raw 256 becomes 1.0 and -128 becomes -0.5; the factor is a power of two, so float holds it
    // exactly.
    constexpr float kScale = 0.00390625f; // 1/256 g
    m_GSensors.emplace_back(float(record->X) * kScale, float(record->Y) * kScale, float(record->Z) * kScale);
    return true;
}
