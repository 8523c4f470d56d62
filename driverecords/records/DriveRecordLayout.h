#pragma once

#include <cstddef>
#include <cstdint>

// The camera's drive-record files: a 12-byte header (record count, then 8 bytes we do not read)
// followed by fixed-size little-endian records without padding. The structures below hold one
// record each, decoded field by field, so they do not depend on the host's byte order.

namespace driverecord {
constexpr std::size_t kHeaderSize = 12;
} // namespace driverecord

// One OBD record (68 bytes in the file).
struct _OBD_SAVE_VALUE_STRUCT
{
    std::uint32_t seq;
    std::uint8_t byte4;
    std::uint8_t year; // since 1900
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t yoil; // day of week, 0 Sunday
    std::uint16_t latInt;
    std::uint16_t latFrac;
    std::uint16_t lonInt;
    std::uint16_t lonFrac;
    std::int16_t gps_speed;
    std::int8_t sbyte22;
    std::int8_t sbyte23;
    std::int16_t cur_speed;
    std::int16_t rpm;
    std::int32_t driving_distance; // metres
    std::int16_t battery; // millivolts
    std::int16_t acp;
    std::int16_t fbk;
    std::int16_t rll;
    std::int16_t lll;
    std::int16_t swa;
    std::int16_t sbt;
    std::int16_t gel;
    std::int16_t gep;
    std::int16_t sbk;
    std::int16_t tpa;
    std::int16_t abt; // hundredths of a degree
    std::int16_t word56;
    std::int16_t word58;
    std::int16_t x; // 1/256 g
    std::int16_t y;
    std::int16_t z;
    std::int16_t word66;

    static constexpr std::size_t kFileSize = 68;
    // Decodes kFileSize bytes.
    static _OBD_SAVE_VALUE_STRUCT fromBytes(const unsigned char *bytes);
    // Encodes into kFileSize bytes (demo card, tests).
    void toBytes(unsigned char *bytes) const;
};

// One flash-data record (44 bytes in the file).
struct _FLASH_SAVE_VALUE_STRUCT
{
    std::uint16_t seq;
    std::uint8_t yoil;
    std::uint8_t value; // 1 "A", 2 "F", else "V"
    std::uint8_t year; // since 1900
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint16_t latInt;
    std::uint16_t latFrac;
    std::uint16_t lonInt;
    std::uint16_t lonFrac;
    std::uint16_t cur_speed;
    std::uint32_t driving_distance; // tenths
    std::uint32_t dword24;
    std::uint16_t max_speed;
    std::int8_t sbyte30;
    std::int8_t sbyte31;
    std::int16_t x; // 1/256 g
    std::int16_t y;
    std::int16_t z;
    std::int16_t battery; // tenths
    std::int16_t TTC;
    std::int16_t DTC;

    static constexpr std::size_t kFileSize = 44;
    static _FLASH_SAVE_VALUE_STRUCT fromBytes(const unsigned char *bytes);
    void toBytes(unsigned char *bytes) const;
};

// The in-memory layouts match the files' exactly, so a record costs no more than its bytes.
static_assert(sizeof(_OBD_SAVE_VALUE_STRUCT) == _OBD_SAVE_VALUE_STRUCT::kFileSize);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, yoil) == 11);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, latInt) == 12);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, lonFrac) == 18);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, gps_speed) == 20);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, cur_speed) == 24);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, driving_distance) == 28);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, battery) == 32);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, abt) == 54);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, x) == 60);
static_assert(offsetof(_OBD_SAVE_VALUE_STRUCT, z) == 64);

static_assert(sizeof(_FLASH_SAVE_VALUE_STRUCT) == _FLASH_SAVE_VALUE_STRUCT::kFileSize);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, year) == 4);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, second) == 9);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, latInt) == 10);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, lonFrac) == 16);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, cur_speed) == 18);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, driving_distance) == 20);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, max_speed) == 28);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, x) == 32);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, battery) == 38);
static_assert(offsetof(_FLASH_SAVE_VALUE_STRUCT, DTC) == 42);
