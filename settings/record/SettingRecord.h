/*
 * Defines the camera's settings record in memory and pins its layout at compile time, so that a
 * field's offset in the struct is also its offset in the file. A record is filled by
 * recordFromBytes or fillDefaultSettings, edited in place, passed to applySaveFixups and then
 * turned into bytes by recordToBytes. The fix-ups must come after the last edit, since a later
 * change to a covered word leaves the stored checksum stale. Adding, removing, resizing or moving
 * a member changes the file format.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// The camera's settings file "config.bin": one record of 125 little-endian 32-bit words, some of
// them grouped into zero-padded text fields (a full text field has no terminating zero).
// In memory the integer fields are in host byte order; recordToBytes/recordFromBytes convert.
struct _FILEDATA
{
    // Word 0, the one word outside the checksum: changing it alone leaves the checksum as it was.
    quint32 cfg_ver;
    // Word 1. It lies inside the checksummed range but counts as zero there, so the result does
    // not depend on the value it held before.
    quint32 checksum;
    // Words 2 to 4. The default "QX410" takes 5 bytes and is followed by 7 zero bytes.
    char model_name[12];
    quint32 vid_enc_bitrate;
    quint32 vid_enc_bitrate_R;
    quint32 vid_brightness;
    quint32 vid_brightness_R;
    quint32 super_night_vision;
    quint32 flip_video;
    quint32 flicker_50Hz;
    // The dummy words hold their place so that the fields after them keep their offsets. They
    // count in the checksum like other words, so their values have to survive a read and a write.
    // The number in the name is not the word index: this one is word 12.
    qint32 dummy_11;
    qint32 dummy_12;
    qint32 dummy_13;
    quint32 g_sensor_enable;
    // Whole numbers: a threshold typed in g is kept in hundredths, so 0.05 becomes 5 and 1.5
    // becomes 150. An empty input is stored as 0, below that range.
    qint32 gsen_x_threshold;
    qint32 gsen_y_threshold;
    qint32 gsen_z_threshold;
    qint32 parkmode_x_threshold;
    qint32 parkmode_y_threshold;
    qint32 parkmode_z_threshold;
    qint32 dummy_21;
    qint32 dummy_22;
    qint32 dummy_23;
    quint32 always_mode_timeout;
    quint32 ledoff;
    quint32 ledoff_rear;
    quint32 CableVoltCorr;
    quint32 parking_off_volt;
    quint32 parking_off_time;
    quint32 parking_ext_power;
    // Up to 8 bytes, and a text of exactly 8 has no terminating zero, so it must be read with a
    // length limit, as settingText does. Its first byte decides osd_plate_flag when the fix-ups
    // run.
    char plate8[8];
    quint32 ir_led_R;
    quint32 nodriving_day;
    quint32 speed_disp_unit;
    qint32 osd_speed_flag;
    quint32 SaveDuration;
    quint32 NightTime;
    // Signed, so negative values can be held; they are stored in two's complement, -1 as
    // 0xFFFFFFFF.
    qint32 time_gmt;
    quint32 summer_time;
    quint32 ongps_flag;
    qint32 dummy_41;
    qint32 dummy_42;
    // This and the next two words are separate integers; nothing in the record itself ties their
    // sum to a total. TRVValidator checks a share of the card in percent, one at a time, and
    // refuses values below 10.
    quint32 sd_mem_always_ratio;
    quint32 sd_mem_event_ratio;
    quint32 sd_mem_motion_ratio;
    quint32 AutoFormat;
    qint32 dummy_51;
    qint32 dummy_52;
    qint32 dummy_53;
    qint32 dummy_54;
    qint32 dummy_55;
    qint32 dummy_56;
    quint32 wifi_on_start;
    quint32 wifi_channel;
    // The default name is made from the current minute and second, so default records made at
    // different moments can differ here and therefore in their checksum.
    char wifi_ssid[16];
    // As wide as kPasswordWidth in SettingRecord.cpp; the two must change together, or default
    // passwords are cut at the wrong length.
    char wifi_password[16];
    quint32 wifi_stmode;
    quint32 wifi_off_time;
    // The default "ZefaAP01" takes 8 bytes, leaving 8 zero bytes.
    char stmode_ssid[16];
    // The default comes from a program setting of its own, separate from the one for
    // wifi_password.
    char stmode_pass[16];
    quint32 ParkingMode;
    quint32 motionCValue_1080P;
    quint32 motionCValue_720P;
    quint32 motionBlock;
    quint32 rear_motionBlock;
    qint32 dummy_81;
    qint32 dummy_82;
    qint32 dummy_83;
    qint32 dummy_84;
    qint32 dummy_85;
    quint32 ADAS_Car;
    quint32 ADAS_LDWS_Sens;
    quint32 ADAS_LDWS_Speed;
    quint32 ADAS_FCWS_Sens;
    quint32 ADAS_FCWS_Speed;
    quint32 ADAS_FCMD_Enable;
    quint32 ADAS_FCMD_Sens;
    quint32 vibrator;
    qint32 dummy_91;
    qint32 dummy_92;
    quint32 aud_input_vol;
    quint32 aud_output_vol;
    quint32 Language;
    quint32 alarm_ontime_flag;
    // Six reserved words in a row, bytes 396 to 419.
    qint32 dummy_a1;
    qint32 dummy_a2;
    qint32 dummy_a3;
    qint32 dummy_a4;
    qint32 dummy_a5;
    qint32 dummy_a6;
    quint32 lcd_autopoweroff;
    quint32 lcd_brightness;
    quint32 lcd_screensaver;
    quint32 lcd_pip_mode;
    quint32 lcd_nightmode;
    quint32 disp_segment_mode;
    quint32 osd_option;
    // Derived from plate8 by applySaveFixups: 1 when the plate text is not empty, else 0. A value
    // set by hand lasts only until the fix-ups run.
    quint32 osd_plate_flag;
    quint32 safe_temp_mode_on;
    qint32 dummy_b1;
    quint32 rec_use_bitrate;
    quint32 rec_f_bitrate;
    quint32 rec_r_bitrate;
    quint32 g_table_drive;
    quint32 g_table_park;
    quint32 debug_mode;
    qint32 dummy_c1;
    qint32 dummy_c2;
    qint32 dummy_c3;
    // Word 124, bytes 496 to 499: the last word of the record and the last one in the checksum.
    qint32 dummy_c4;
};

// 125 words of 4 bytes. recordFromBytes accepts exactly this size, and readSettingFile asks for
// one byte more to notice a longer file.
inline constexpr int kSettingRecordSize = 500;
// Counted in 32-bit words, not bytes: word 1 starts at byte 4, just after cfg_ver.
inline constexpr int kChecksumFirstWord = 1;
// Inclusive, so a loop over the words needs <=. Word 124 ends at byte 124 * 4 + 4 = 500, the end
// of the record.
inline constexpr int kChecksumLastWord = 124;

// Holds because each member is a 4-byte integer or a char array whose length is a multiple of 4,
// which leaves the compiler no reason to add padding.
static_assert(sizeof(_FILEDATA) == kSettingRecordSize);
// The size check alone would miss two fields of equal width that changed places; these checks
// catch that. The conversions copy by byte offset, so a field that moved would silently receive
// another field's value.
static_assert(offsetof(_FILEDATA, cfg_ver) == 0);
static_assert(offsetof(_FILEDATA, checksum) == 4);
static_assert(offsetof(_FILEDATA, model_name) == 8);
// 8 + 12: the first integer after model_name, still on a 4-byte boundary.
static_assert(offsetof(_FILEDATA, vid_enc_bitrate) == 20);
static_assert(offsetof(_FILEDATA, vid_enc_bitrate_R) == 24);
static_assert(offsetof(_FILEDATA, vid_brightness) == 28);
static_assert(offsetof(_FILEDATA, vid_brightness_R) == 32);
static_assert(offsetof(_FILEDATA, super_night_vision) == 36);
static_assert(offsetof(_FILEDATA, flip_video) == 40);
static_assert(offsetof(_FILEDATA, flicker_50Hz) == 44);
static_assert(offsetof(_FILEDATA, dummy_11) == 48);
static_assert(offsetof(_FILEDATA, dummy_12) == 52);
static_assert(offsetof(_FILEDATA, dummy_13) == 56);
static_assert(offsetof(_FILEDATA, g_sensor_enable) == 60);
static_assert(offsetof(_FILEDATA, gsen_x_threshold) == 64);
static_assert(offsetof(_FILEDATA, gsen_y_threshold) == 68);
static_assert(offsetof(_FILEDATA, gsen_z_threshold) == 72);
static_assert(offsetof(_FILEDATA, parkmode_x_threshold) == 76);
static_assert(offsetof(_FILEDATA, parkmode_y_threshold) == 80);
static_assert(offsetof(_FILEDATA, parkmode_z_threshold) == 84);
static_assert(offsetof(_FILEDATA, dummy_21) == 88);
static_assert(offsetof(_FILEDATA, dummy_22) == 92);
static_assert(offsetof(_FILEDATA, dummy_23) == 96);
static_assert(offsetof(_FILEDATA, always_mode_timeout) == 100);
static_assert(offsetof(_FILEDATA, ledoff) == 104);
static_assert(offsetof(_FILEDATA, ledoff_rear) == 108);
static_assert(offsetof(_FILEDATA, CableVoltCorr) == 112);
static_assert(offsetof(_FILEDATA, parking_off_volt) == 116);
static_assert(offsetof(_FILEDATA, parking_off_time) == 120);
static_assert(offsetof(_FILEDATA, parking_ext_power) == 124);
static_assert(offsetof(_FILEDATA, plate8) == 128);
// 128 + 8, which fixes the width of plate8 as well.
static_assert(offsetof(_FILEDATA, ir_led_R) == 136);
static_assert(offsetof(_FILEDATA, nodriving_day) == 140);
static_assert(offsetof(_FILEDATA, speed_disp_unit) == 144);
static_assert(offsetof(_FILEDATA, osd_speed_flag) == 148);
static_assert(offsetof(_FILEDATA, SaveDuration) == 152);
static_assert(offsetof(_FILEDATA, NightTime) == 156);
static_assert(offsetof(_FILEDATA, time_gmt) == 160);
static_assert(offsetof(_FILEDATA, summer_time) == 164);
static_assert(offsetof(_FILEDATA, ongps_flag) == 168);
static_assert(offsetof(_FILEDATA, dummy_41) == 172);
static_assert(offsetof(_FILEDATA, dummy_42) == 176);
static_assert(offsetof(_FILEDATA, sd_mem_always_ratio) == 180);
static_assert(offsetof(_FILEDATA, sd_mem_event_ratio) == 184);
static_assert(offsetof(_FILEDATA, sd_mem_motion_ratio) == 188);
static_assert(offsetof(_FILEDATA, AutoFormat) == 192);
static_assert(offsetof(_FILEDATA, dummy_51) == 196);
static_assert(offsetof(_FILEDATA, dummy_52) == 200);
static_assert(offsetof(_FILEDATA, dummy_53) == 204);
static_assert(offsetof(_FILEDATA, dummy_54) == 208);
static_assert(offsetof(_FILEDATA, dummy_55) == 212);
static_assert(offsetof(_FILEDATA, dummy_56) == 216);
static_assert(offsetof(_FILEDATA, wifi_on_start) == 220);
static_assert(offsetof(_FILEDATA, wifi_channel) == 224);
static_assert(offsetof(_FILEDATA, wifi_ssid) == 228);
static_assert(offsetof(_FILEDATA, wifi_password) == 244);
// 228 + 16 + 16: two text fields of 16 bytes lie before this word.
static_assert(offsetof(_FILEDATA, wifi_stmode) == 260);
static_assert(offsetof(_FILEDATA, wifi_off_time) == 264);
static_assert(offsetof(_FILEDATA, stmode_ssid) == 268);
static_assert(offsetof(_FILEDATA, stmode_pass) == 284);
static_assert(offsetof(_FILEDATA, ParkingMode) == 300);
static_assert(offsetof(_FILEDATA, motionCValue_1080P) == 304);
static_assert(offsetof(_FILEDATA, motionCValue_720P) == 308);
static_assert(offsetof(_FILEDATA, motionBlock) == 312);
static_assert(offsetof(_FILEDATA, rear_motionBlock) == 316);
static_assert(offsetof(_FILEDATA, dummy_81) == 320);
static_assert(offsetof(_FILEDATA, dummy_82) == 324);
static_assert(offsetof(_FILEDATA, dummy_83) == 328);
static_assert(offsetof(_FILEDATA, dummy_84) == 332);
static_assert(offsetof(_FILEDATA, dummy_85) == 336);
static_assert(offsetof(_FILEDATA, ADAS_Car) == 340);
static_assert(offsetof(_FILEDATA, ADAS_LDWS_Sens) == 344);
static_assert(offsetof(_FILEDATA, ADAS_LDWS_Speed) == 348);
static_assert(offsetof(_FILEDATA, ADAS_FCWS_Sens) == 352);
static_assert(offsetof(_FILEDATA, ADAS_FCWS_Speed) == 356);
static_assert(offsetof(_FILEDATA, ADAS_FCMD_Enable) == 360);
static_assert(offsetof(_FILEDATA, ADAS_FCMD_Sens) == 364);
static_assert(offsetof(_FILEDATA, vibrator) == 368);
static_assert(offsetof(_FILEDATA, dummy_91) == 372);
static_assert(offsetof(_FILEDATA, dummy_92) == 376);
static_assert(offsetof(_FILEDATA, aud_input_vol) == 380);
static_assert(offsetof(_FILEDATA, aud_output_vol) == 384);
static_assert(offsetof(_FILEDATA, Language) == 388);
static_assert(offsetof(_FILEDATA, alarm_ontime_flag) == 392);
static_assert(offsetof(_FILEDATA, dummy_a1) == 396);
static_assert(offsetof(_FILEDATA, dummy_a2) == 400);
static_assert(offsetof(_FILEDATA, dummy_a3) == 404);
static_assert(offsetof(_FILEDATA, dummy_a4) == 408);
static_assert(offsetof(_FILEDATA, dummy_a5) == 412);
static_assert(offsetof(_FILEDATA, dummy_a6) == 416);
static_assert(offsetof(_FILEDATA, lcd_autopoweroff) == 420);
static_assert(offsetof(_FILEDATA, lcd_brightness) == 424);
static_assert(offsetof(_FILEDATA, lcd_screensaver) == 428);
static_assert(offsetof(_FILEDATA, lcd_pip_mode) == 432);
static_assert(offsetof(_FILEDATA, lcd_nightmode) == 436);
static_assert(offsetof(_FILEDATA, disp_segment_mode) == 440);
static_assert(offsetof(_FILEDATA, osd_option) == 444);
// 448 / 4 = word 112, within the checksummed words.
static_assert(offsetof(_FILEDATA, osd_plate_flag) == 448);
static_assert(offsetof(_FILEDATA, safe_temp_mode_on) == 452);
static_assert(offsetof(_FILEDATA, dummy_b1) == 456);
static_assert(offsetof(_FILEDATA, rec_use_bitrate) == 460);
static_assert(offsetof(_FILEDATA, rec_f_bitrate) == 464);
static_assert(offsetof(_FILEDATA, rec_r_bitrate) == 468);
static_assert(offsetof(_FILEDATA, g_table_drive) == 472);
static_assert(offsetof(_FILEDATA, g_table_park) == 476);
static_assert(offsetof(_FILEDATA, debug_mode) == 480);
static_assert(offsetof(_FILEDATA, dummy_c1) == 484);
static_assert(offsetof(_FILEDATA, dummy_c2) == 488);
static_assert(offsetof(_FILEDATA, dummy_c3) == 492);
static_assert(offsetof(_FILEDATA, dummy_c4) == 496);

// The record as it is stored on the card (500 bytes, little-endian).
QByteArray recordToBytes(const _FILEDATA &record);

// Fills the record from the 500 stored bytes; false (record untouched) for any other size.
bool recordFromBytes(const QByteArray &bytes, _FILEDATA &record);

// The checksum the save stores: exclusive-or of the stored words 1 to 124 with word 1 (the
// checksum itself) taken as zero. A saved record's checksum equals it.
quint32 computeSettingChecksum(const _FILEDATA &record);

// The check word of a record that has not been saved yet (a default record, as the camera writes
// it too): the save computes the real one.
constexpr quint32 kUncomputedSettingChecksum = 0xFFFF;

// Fix-ups applied just before saving: the plate flag, then the checksum.
void applySaveFixups(_FILEDATA &record);

// The default record. The network name comes from the local clock, the passwords from the program
// settings, so two calls may differ.
void fillDefaultSettings(_FILEDATA &record);
