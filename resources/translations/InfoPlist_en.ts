<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="filelist.mode">
        <source>filelist.mode</source>
        <translation>Mode</translation>
    </message>
    <message id="filelist.date">
        <source>filelist.date</source>
        <translation>Date</translation>
    </message>
    <message id="filelist.time">
        <source>filelist.time</source>
        <translation>Time</translation>
    </message>
    <message id="filelist.file">
        <source>filelist.file</source>
        <translation>File</translation>
    </message>
    <message id="media.always">
        <source>media.always</source>
        <translation>Always</translation>
    </message>
    <message id="media.motion">
        <source>media.motion</source>
        <translation>Motion</translation>
    </message>
    <message id="media.event">
        <source>media.event</source>
        <translation>Event</translation>
    </message>
    <message id="media.unknown">
        <source>media.unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="menu.title">
        <source>menu.title</source>
        <translation>Menu</translation>
    </message>
    <message id="menu.open_folder">
        <source>menu.open_folder</source>
        <translation>Open Folder…</translation>
    </message>
    <message id="menu.settings">
        <source>menu.settings</source>
        <translation>Camera Settings…</translation>
    </message>
    <message id="menu.clock">
        <source>menu.clock</source>
        <translation>Set Camera Clock…</translation>
    </message>
    <message id="menu.drive_records">
        <source>menu.drive_records</source>
        <translation>Drive Records…</translation>
    </message>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>Quit</translation>
    </message>
    <message id="dialog.open_folder">
        <source>dialog.open_folder</source>
        <translation>Choose a Folder of Recordings</translation>
    </message>
    <message id="main.tooltip.play">
        <source>main.tooltip.play</source>
        <translation>Play / Pause</translation>
    </message>
    <message id="main.tooltip.backward">
        <source>main.tooltip.backward</source>
        <translation>Back 10 seconds</translation>
    </message>
    <message id="main.tooltip.forward">
        <source>main.tooltip.forward</source>
        <translation>Forward 10 seconds</translation>
    </message>
    <message id="main.tooltip.speed_down">
        <source>main.tooltip.speed_down</source>
        <translation>Normal speed</translation>
    </message>
    <message id="main.tooltip.speed_up">
        <source>main.tooltip.speed_up</source>
        <translation>Double speed</translation>
    </message>
    <message id="main.tooltip.size_down">
        <source>main.tooltip.size_down</source>
        <translation>Smaller window</translation>
    </message>
    <message id="main.tooltip.size_up">
        <source>main.tooltip.size_up</source>
        <translation>Larger window</translation>
    </message>
    <message id="main.tooltip.fullscreen">
        <source>main.tooltip.fullscreen</source>
        <translation>Full screen</translation>
    </message>
    <message id="main.tooltip.volume_down">
        <source>main.tooltip.volume_down</source>
        <translation>Volume down</translation>
    </message>
    <message id="main.tooltip.volume_up">
        <source>main.tooltip.volume_up</source>
        <translation>Volume up</translation>
    </message>
    <message id="main.tooltip.volume">
        <source>main.tooltip.volume</source>
        <translation>Volume</translation>
    </message>
    <message id="main.tooltip.position">
        <source>main.tooltip.position</source>
        <translation>Play position</translation>
    </message>
    <message id="main.tooltip.capture">
        <source>main.tooltip.capture</source>
        <translation>Save the shown frame</translation>
    </message>
    <message id="main.capture_both">
        <source>main.capture_both</source>
        <translation>Save both cameras side by side</translation>
    </message>
    <message id="main.tooltip.print">
        <source>main.tooltip.print</source>
        <translation>Print the shown frame</translation>
    </message>
    <message id="main.tooltip.swap">
        <source>main.tooltip.swap</source>
        <translation>Swap view</translation>
    </message>
    <message id="main.swap">
        <source>main.swap</source>
        <translation>F/R</translation>
    </message>
    <message id="main.tooltip.list">
        <source>main.tooltip.list</source>
        <translation>Recordings</translation>
    </message>
    <message id="main.tooltip.map">
        <source>main.tooltip.map</source>
        <translation>Map</translation>
    </message>
    <message id="main.tooltip.open_folder">
        <source>main.tooltip.open_folder</source>
        <translation>Open a folder of recordings</translation>
    </message>
    <message id="main.tooltip.settings">
        <source>main.tooltip.settings</source>
        <translation>Camera settings</translation>
    </message>
    <message id="main.tooltip.time_setup">
        <source>main.tooltip.time_setup</source>
        <translation>Set the camera clock</translation>
    </message>
    <message id="main.tooltip.close">
        <source>main.tooltip.close</source>
        <translation>Close</translation>
    </message>
    <message id="main.tooltip.speed">
        <source>main.tooltip.speed</source>
        <translation>Playback speed</translation>
    </message>
    <message id="main.tooltip.size">
        <source>main.tooltip.size</source>
        <translation>Picture scale</translation>
    </message>
    <message id="main.label.gsensor">
        <source>main.label.gsensor</source>
        <translation>G-sensor</translation>
    </message>
    <message id="main.label.speed">
        <source>main.label.speed</source>
        <translation>Speed</translation>
    </message>
    <message id="main.label.longitude">
        <source>main.label.longitude</source>
        <translation>Longitude</translation>
    </message>
    <message id="main.label.latitude">
        <source>main.label.latitude</source>
        <translation>Latitude</translation>
    </message>
    <message id="main.label.hdop">
        <source>main.label.hdop</source>
        <translation>HDOP</translation>
    </message>
    <message id="main.label.satellites">
        <source>main.label.satellites</source>
        <translation>Satellites</translation>
    </message>
    <message id="setting.window_title">
        <source>setting.window_title</source>
        <translation>Camera Settings</translation>
    </message>
    <message id="setting.no_card">
        <source>setting.no_card</source>
        <translation>No card found: editing the default settings; Save asks where</translation>
    </message>
    <message id="setting.no_setting_file_fmt">
        <source>setting.no_setting_file_fmt</source>
        <translation>No settings file on the card: editing the default settings; Save writes a new config.bin to %1</translation>
    </message>
    <message id="setting.video">
        <source>setting.video</source>
        <translation>Video</translation>
    </message>
    <message id="setting.basic">
        <source>setting.basic</source>
        <translation>Basic</translation>
    </message>
    <message id="setting.gps">
        <source>setting.gps</source>
        <translation>GPS</translation>
    </message>
    <message id="setting.aux">
        <source>setting.aux</source>
        <translation>Extras</translation>
    </message>
    <message id="setting.park">
        <source>setting.park</source>
        <translation>Parking</translation>
    </message>
    <message id="setting.motion">
        <source>setting.motion</source>
        <translation>Motion Detection</translation>
    </message>
    <message id="setting.adas">
        <source>setting.adas</source>
        <translation>ADAS</translation>
    </message>
    <message id="setting.audio">
        <source>setting.audio</source>
        <translation>Audio</translation>
    </message>
    <message id="setting.information">
        <source>setting.information</source>
        <translation>Drive Records</translation>
    </message>
    <message id="setting.sdcardformat">
        <source>setting.sdcardformat</source>
        <translation>Format Card</translation>
    </message>
    <message id="setting.initialize">
        <source>setting.initialize</source>
        <translation>Reset to Defaults</translation>
    </message>
    <message id="save">
        <source>save</source>
        <translation>Save</translation>
    </message>
    <message id="cancel">
        <source>cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="open">
        <source>open</source>
        <translation>Open</translation>
    </message>
    <message id="export">
        <source>export</source>
        <translation>Export</translation>
    </message>
    <message id="today">
        <source>today</source>
        <translation>Today</translation>
    </message>
    <message id="msg.saved">
        <source>msg.saved</source>
        <translation>Saved.</translation>
    </message>
    <message id="msg.file_open_fail">
        <source>msg.file_open_fail</source>
        <translation>The file could not be opened for writing.</translation>
    </message>
    <message id="msg.capture_not_file">
        <source>msg.capture_not_file</source>
        <translation>&quot;%1&quot; is not a regular file (it is a folder, a device or a pipe), so the picture was not saved and it was left as it is. Choose another name.</translation>
    </message>
    <message id="msg.capture_save_failed">
        <source>msg.capture_save_failed</source>
        <translation>The picture could not be saved to &quot;%1&quot;: %2.</translation>
    </message>
    <message id="msg.write_protected_disk">
        <source>msg.write_protected_disk</source>
        <translation>The card is write-protected or cannot be written.</translation>
    </message>
    <message id="msg.written_in_place">
        <source>msg.written_in_place</source>
        <translation>The card had no room for a new copy, so the file was written over in place and read back to check it.</translation>
    </message>
    <message id="msg.old_file_kept_fmt">
        <source>msg.old_file_kept_fmt</source>
        <translation>The old file could not be put back on the card; its contents are kept in &quot;%1&quot;.</translation>
    </message>
    <message id="msg.cannot_format">
        <source>msg.cannot_format</source>
        <translation>The card cannot be formatted.</translation>
    </message>
    <message id="msg.format_complete">
        <source>msg.format_complete</source>
        <translation>Formatting completed.</translation>
    </message>
    <message id="msg.format_confirm">
        <source>msg.format_confirm</source>
        <translation>Everything on %1 will be erased, and it will be formatted as FAT32 &quot;TORVA&quot;. Format it?</translation>
    </message>
    <message id="msg.format_cancelled">
        <source>msg.format_cancelled</source>
        <translation>Formatting was cancelled. The card was not changed.</translation>
    </message>
    <message id="msg.card_changed">
        <source>msg.card_changed</source>
        <translation>The card in the reader is no longer the one that was chosen. Nothing was formatted; choose the card again.</translation>
    </message>
    <message id="msg.card_not_back">
        <source>msg.card_not_back</source>
        <translation>The card did not come back after formatting. Re-insert it and open the settings to write its settings file.</translation>
    </message>
    <message id="msg.card_not_back_kept">
        <source>msg.card_not_back_kept</source>
        <translation>The card did not come back after formatting. Re-insert it; its settings file was kept at %1 and can be copied back to the card.</translation>
    </message>
    <message id="msg.settings_kept_at">
        <source>msg.settings_kept_at</source>
        <translation>The card's settings file is kept at %1.</translation>
    </message>
    <message id="msg.settings_unreadable">
        <source>msg.settings_unreadable</source>
        <translation>The card's settings could not be read; formatting will replace them with the defaults.</translation>
    </message>
    <message id="msg.settings_not_kept">
        <source>msg.settings_not_kept</source>
        <translation>The card's settings file could not be kept safely on this computer (%1). Nothing was formatted.</translation>
    </message>
    <message id="msg.card_too_small">
        <source>msg.card_too_small</source>
        <translation>The card is too small for the camera: it needs at least %1 (%2 bytes). Nothing was formatted.</translation>
    </message>
    <message id="msg.format_busy">
        <source>msg.format_busy</source>
        <translation>This card is being formatted already. Nothing was changed; wait until that has finished.</translation>
    </message>
    <message id="msg.quit_while_formatting">
        <source>msg.quit_while_formatting</source>
        <translation>A card is being formatted. Quit when it has finished, so that its settings file is put back.</translation>
    </message>
    <message id="msg.input_value_invalid_format">
        <source>msg.input_value_invalid_format</source>
        <translation>Please enter a number.</translation>
    </message>
    <message id="msg.gsensor_outofrange_fmt">
        <source>msg.gsensor_outofrange_fmt</source>
        <translation>Enter a value from %.2lf to %.2lf.</translation>
    </message>
    <message id="msg.gsensor_threshold_form_fmt">
        <source>msg.gsensor_threshold_form_fmt</source>
        <translation>Enter a value from %.2lf to %.2lf with at most two decimals, such as 0.55.</translation>
    </message>
    <message id="msg.sdcard_ratio_too_low">
        <source>msg.sdcard_ratio_too_low</source>
        <translation>Each share of the card must be at least 10 percent.</translation>
    </message>
    <message id="msg.memconfig_warning">
        <source>msg.memconfig_warning</source>
        <translation>The camera formats the card when the memory allocation changes. Back up your recordings first.</translation>
    </message>
    <message id="msg.use_external_power_10v">
        <source>msg.use_external_power_10v</source>
        <translation>Choose this only with an external battery: the camera then cuts off at 10 V.</translation>
    </message>
    <message id="msg.play_failed_fmt">
        <source>msg.play_failed_fmt</source>
        <translation>The recording &quot;%1&quot; could not be played.</translation>
    </message>
    <message id="msg.player_unavailable_fmt">
        <source>msg.player_unavailable_fmt</source>
        <translation>Recordings cannot be played: the video library (libVLC) could not be started (%1). Check that VLC and its plugins are installed.</translation>
    </message>
    <message id="msg.folder_missing_fmt">
        <source>msg.folder_missing_fmt</source>
        <translation>The folder &quot;%1&quot; no longer exists.</translation>
    </message>
    <message id="msg.folder_unreadable_fmt">
        <source>msg.folder_unreadable_fmt</source>
        <translation>The folder &quot;%1&quot; cannot be read. Check that it is a folder you may open.</translation>
    </message>
    <message id="time.filesave">
        <source>time.filesave</source>
        <translation>The clock file was saved. Insert the card into the camera to set its clock.</translation>
    </message>
    <message id="time.window_title">
        <source>time.window_title</source>
        <translation>Set Camera Clock</translation>
    </message>
    <message id="time.save_failed_fmt">
        <source>time.save_failed_fmt</source>
        <translation>The clock file could not be saved to &quot;%1&quot;: %2. Check that the card is inserted and not write-protected.</translation>
    </message>
    <message id="unuse">
        <source>unuse</source>
        <translation>Off</translation>
    </message>
    <message id="auto">
        <source>auto</source>
        <translation>Auto</translation>
    </message>
    <message id="externpower">
        <source>externpower</source>
        <translation>External power</translation>
    </message>
    <message id="insensitive">
        <source>insensitive</source>
        <translation>Low</translation>
    </message>
    <message id="sensitive">
        <source>sensitive</source>
        <translation>High</translation>
    </message>
    <message id="default">
        <source>default</source>
        <translation>Default</translation>
    </message>
    <message id="brightness">
        <source>brightness</source>
        <translation>Brightness</translation>
    </message>
    <message id="none">
        <source>none</source>
        <translation>None</translation>
    </message>
    <message id="mon">
        <source>mon</source>
        <translation>Mon</translation>
    </message>
    <message id="tue">
        <source>tue</source>
        <translation>Tue</translation>
    </message>
    <message id="wed">
        <source>wed</source>
        <translation>Wed</translation>
    </message>
    <message id="thu">
        <source>thu</source>
        <translation>Thu</translation>
    </message>
    <message id="fri">
        <source>fri</source>
        <translation>Fri</translation>
    </message>
    <message id="sat">
        <source>sat</source>
        <translation>Sat</translation>
    </message>
    <message id="sun">
        <source>sun</source>
        <translation>Sun</translation>
    </message>
    <message id="off">
        <source>off</source>
        <translation>Off</translation>
    </message>
    <message id="on">
        <source>on</source>
        <translation>On</translation>
    </message>
    <message id="summerTime">
        <source>summerTime</source>
        <translation>Daylight saving time</translation>
    </message>
    <message id="nSecond_fmt">
        <source>nSecond_fmt</source>
        <translation>%d sec</translation>
    </message>
    <message id="nMinute_fmt">
        <source>nMinute_fmt</source>
        <translation>%d min</translation>
    </message>
    <message id="nHour_fmt">
        <source>nHour_fmt</source>
        <translation>%d hours</translation>
    </message>
    <message id="setting.basic.auto_parking_waiting_time">
        <source>setting.basic.auto_parking_waiting_time</source>
        <translation>Wait Before Parking Mode</translation>
    </message>
    <message id="setting.basic.enable_gsensor">
        <source>setting.basic.enable_gsensor</source>
        <translation>Detect impacts</translation>
    </message>
    <message id="setting.basic.driving_impact_sensitivity">
        <source>setting.basic.driving_impact_sensitivity</source>
        <translation>Impact Sensitivity While Driving</translation>
    </message>
    <message id="setting.basic.parking_impact_sensitivity">
        <source>setting.basic.parking_impact_sensitivity</source>
        <translation>Impact Sensitivity While Parked</translation>
    </message>
    <message id="setting.basic.customize">
        <source>setting.basic.customize</source>
        <translation>Custom</translation>
    </message>
    <message id="setting.basic.front_LED_settings">
        <source>setting.basic.front_LED_settings</source>
        <translation>Front LED</translation>
    </message>
    <message id="setting.basic.rear_LED_settings">
        <source>setting.basic.rear_LED_settings</source>
        <translation>Rear LED</translation>
    </message>
    <message id="setting.basic.LED_use">
        <source>setting.basic.LED_use</source>
        <translation>On</translation>
    </message>
    <message id="setting.basic.LED_notuse">
        <source>setting.basic.LED_notuse</source>
        <translation>Off</translation>
    </message>
    <message id="setting.basic.car_number_input">
        <source>setting.basic.car_number_input</source>
        <translation>Vehicle number</translation>
    </message>
    <message id="setting.basic.car_number_rule">
        <source>setting.basic.car_number_rule</source>
        <translation>Letters A–Z and digits 0–9 only, at most 8.</translation>
    </message>
    <message id="setting.basic.car_number_refused_fmt">
        <source>setting.basic.car_number_refused_fmt</source>
        <translation>Not taken: %1. The camera shows only letters A–Z and digits 0–9, at most 8.</translation>
    </message>
    <message id="setting.basic.cutoff_voltage_setting">
        <source>setting.basic.cutoff_voltage_setting</source>
        <translation>Parking Power Cut-off</translation>
    </message>
    <message id="setting.basic.set_voltage">
        <source>setting.basic.set_voltage</source>
        <translation>Cut-off voltage</translation>
    </message>
    <message id="setting.basic.set_timer">
        <source>setting.basic.set_timer</source>
        <translation>Cut-off timer</translation>
    </message>
    <message id="setting.basic.power_guide">
        <source>setting.basic.power_guide</source>
        <translation>Parking recording stops at the set voltage or after the set time, whichever comes first.</translation>
    </message>
    <message id="setting.basic.cable_voltage_loss">
        <source>setting.basic.cable_voltage_loss</source>
        <translation>Cable Voltage Loss Correction</translation>
    </message>
    <message id="setting.video.front_setting">
        <source>setting.video.front_setting</source>
        <translation>Front Camera</translation>
    </message>
    <message id="setting.video.rear_setting">
        <source>setting.video.rear_setting</source>
        <translation>Rear Camera</translation>
    </message>
    <message id="setting.motion.sensitivity">
        <source>setting.motion.sensitivity</source>
        <translation>Motion Detection Sensitivity</translation>
    </message>
    <message id="setting.aux.front_sensitivity">
        <source>setting.aux.front_sensitivity</source>
        <translation>Front</translation>
    </message>
    <message id="setting.aux.rear_sensitivity">
        <source>setting.aux.rear_sensitivity</source>
        <translation>Rear</translation>
    </message>
    <message id="setting.gps.weekly_alarm">
        <source>setting.gps.weekly_alarm</source>
        <translation>No-Driving Day Alarm</translation>
    </message>
    <message id="setting.gps.speed_display">
        <source>setting.gps.speed_display</source>
        <translation>Speed Unit</translation>
    </message>
    <message id="setting.gps.timezone_setting">
        <source>setting.gps.timezone_setting</source>
        <translation>Time Zone</translation>
    </message>
    <message id="setting.gps.osd_speed_display">
        <source>setting.gps.osd_speed_display</source>
        <translation>Speed on Video</translation>
    </message>
    <message id="setting.gps.gps_on_parking_mode">
        <source>setting.gps.gps_on_parking_mode</source>
        <translation>GPS in Parking Mode</translation>
    </message>
    <message id="setting.gps.gps_guide1">
        <source>setting.gps.gps_guide1</source>
        <translation>The GPS sets the camera clock and records position and speed.</translation>
    </message>
    <message id="setting.gps.gps_speed_guide1">
        <source>setting.gps.gps_speed_guide1</source>
        <translation>The speed unit also applies to the ADAS warning speeds.</translation>
    </message>
    <message id="setting.gps.gps_time_guide1">
        <source>setting.gps.gps_time_guide1</source>
        <translation>Choose the time zone where you drive.</translation>
    </message>
    <message id="setting.gps.gps_guide2">
        <source>setting.gps.gps_guide2</source>
        <translation>Turning the GPS off in parking mode saves power.</translation>
    </message>
    <message id="setting.aux.sdcard_capacity">
        <source>setting.aux.sdcard_capacity</source>
        <translation>Memory Allocation</translation>
    </message>
    <message id="setting.aux.always">
        <source>setting.aux.always</source>
        <translation>Always</translation>
    </message>
    <message id="setting.aux.motion">
        <source>setting.aux.motion</source>
        <translation>Motion</translation>
    </message>
    <message id="setting.aux.event">
        <source>setting.aux.event</source>
        <translation>Event</translation>
    </message>
    <message id="setting.aux.auto_format_alarm">
        <source>setting.aux.auto_format_alarm</source>
        <translation>Format Reminder</translation>
    </message>
    <message id="setting.aux.auto_format_notuse">
        <source>setting.aux.auto_format_notuse</source>
        <translation>Off</translation>
    </message>
    <message id="setting.aux.auto_format_4week">
        <source>setting.aux.auto_format_4week</source>
        <translation>4 weeks</translation>
    </message>
    <message id="setting.aux.auto_format_8week">
        <source>setting.aux.auto_format_8week</source>
        <translation>8 weeks</translation>
    </message>
    <message id="setting.aux.auto_format_16week">
        <source>setting.aux.auto_format_16week</source>
        <translation>16 weeks</translation>
    </message>
    <message id="setting.aux.auto_format_32week">
        <source>setting.aux.auto_format_32week</source>
        <translation>32 weeks</translation>
    </message>
    <message id="setting.aux.wifi_start">
        <source>setting.aux.wifi_start</source>
        <translation>Wi-Fi at Start-up</translation>
    </message>
    <message id="setting.aux.wifi_start_off">
        <source>setting.aux.wifi_start_off</source>
        <translation>Off</translation>
    </message>
    <message id="setting.aux.wifi_start_on">
        <source>setting.aux.wifi_start_on</source>
        <translation>On</translation>
    </message>
    <message id="setting.aux.show_password">
        <source>setting.aux.show_password</source>
        <translation>Show</translation>
    </message>
    <message id="setting.aux.wifi_password">
        <source>setting.aux.wifi_password</source>
        <translation>Password</translation>
    </message>
    <message id="setting.aux.wifi_channel">
        <source>setting.aux.wifi_channel</source>
        <translation>Channel</translation>
    </message>
    <message id="setting.aux.country_ac_power_setting">
        <source>setting.aux.country_ac_power_setting</source>
        <translation>Mains Frequency</translation>
    </message>
    <message id="setting.aux.ssid_length">
        <source>setting.aux.ssid_length</source>
        <translation>The SSID must have at least 5 characters.</translation>
    </message>
    <message id="setting.aux.ssid_invalid">
        <source>setting.aux.ssid_invalid</source>
        <translation>The SSID contains a character that is not allowed.</translation>
    </message>
    <message id="setting.aux.password_length">
        <source>setting.aux.password_length</source>
        <translation>The password must have at least 8 characters.</translation>
    </message>
    <message id="setting.aux.password_invalid">
        <source>setting.aux.password_invalid</source>
        <translation>The password contains a character that is not allowed.</translation>
    </message>
    <message id="setting.aux.mic_volume">
        <source>setting.aux.mic_volume</source>
        <translation>Microphone</translation>
    </message>
    <message id="setting.aux.speaker_volume">
        <source>setting.aux.speaker_volume</source>
        <translation>Speaker</translation>
    </message>
    <message id="setting.aux.volume_low">
        <source>setting.aux.volume_low</source>
        <translation>Low</translation>
    </message>
    <message id="setting.aux.volume_up">
        <source>setting.aux.volume_up</source>
        <translation>High</translation>
    </message>
    <message id="setting.aux.enable_hourly_alarm">
        <source>setting.aux.enable_hourly_alarm</source>
        <translation>Announce every full hour</translation>
    </message>
    <message id="setting.aux.voice_guidance_lang_setting">
        <source>setting.aux.voice_guidance_lang_setting</source>
        <translation>Voice Guidance Language</translation>
    </message>
    <message id="Korean">
        <source>Korean</source>
        <translation>Korean (한국어)</translation>
    </message>
    <message id="English">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="Japanese">
        <source>Japanese</source>
        <translation>Japanese (日本語)</translation>
    </message>
    <message id="Chinese">
        <source>Chinese</source>
        <translation>Chinese (中文)</translation>
    </message>
    <message id="Cantonese">
        <source>Cantonese</source>
        <translation>Cantonese (廣東話)</translation>
    </message>
    <message id="Malaysia">
        <source>Malaysia</source>
        <translation>Malay (Bahasa Melayu)</translation>
    </message>
    <message id="BahasaIndonesia">
        <source>BahasaIndonesia</source>
        <translation>Bahasa Indonesia</translation>
    </message>
    <message id="Thai">
        <source>Thai</source>
        <translation>Thai (ไทย)</translation>
    </message>
    <message id="Vietnamese">
        <source>Vietnamese</source>
        <translation>Vietnamese (Tiếng Việt)</translation>
    </message>
    <message id="French">
        <source>French</source>
        <translation>French (Français)</translation>
    </message>
    <message id="Spanish.Europe">
        <source>Spanish.Europe</source>
        <translation>Spanish (Español, Europe)</translation>
    </message>
    <message id="Arabic">
        <source>Arabic</source>
        <translation>Arabic (العربية)</translation>
    </message>
    <message id="setting.adas.ldws_sensitivity">
        <source>setting.adas.ldws_sensitivity</source>
        <translation>Lane Departure Warning Sensitivity</translation>
    </message>
    <message id="setting.adas.ldws_speed">
        <source>setting.adas.ldws_speed</source>
        <translation>Lane Departure Warning Speed</translation>
    </message>
    <message id="setting.adas.fcws_sensitivity">
        <source>setting.adas.fcws_sensitivity</source>
        <translation>Forward Collision Warning Sensitivity</translation>
    </message>
    <message id="setting.adas.fcws_speed">
        <source>setting.adas.fcws_speed</source>
        <translation>Forward Collision Warning Speed</translation>
    </message>
    <message id="setting.format.allocation_unit_size">
        <source>setting.format.allocation_unit_size</source>
        <translation>Allocation unit size</translation>
    </message>
    <message id="setting.format.filesystem">
        <source>setting.format.filesystem</source>
        <translation>File system</translation>
    </message>
    <message id="setting.format.format">
        <source>setting.format.format</source>
        <translation>Format</translation>
    </message>
    <message id="setting.flashdata.warning">
        <source>setting.flashdata.warning</source>
        <translation>No drive-record file was found on the card.</translation>
    </message>
    <message id="setting.flashdata.not_record_file">
        <source>setting.flashdata.not_record_file</source>
        <translation>This file is not a drive-record file.</translation>
    </message>
    <message id="setting.flashdata.map_title">
        <source>setting.flashdata.map_title</source>
        <translation>Record Position</translation>
    </message>
    <message id="setting.obdata.index">
        <source>setting.obdata.index</source>
        <translation>No.</translation>
    </message>
    <message id="setting.obdata.seq">
        <source>setting.obdata.seq</source>
        <translation>Seq</translation>
    </message>
    <message id="setting.obdata.date">
        <source>setting.obdata.date</source>
        <translation>Date</translation>
    </message>
    <message id="setting.obdata.time">
        <source>setting.obdata.time</source>
        <translation>Time</translation>
    </message>
    <message id="setting.obdata.yoil">
        <source>setting.obdata.yoil</source>
        <translation>Day</translation>
    </message>
    <message id="setting.obdata.lat">
        <source>setting.obdata.lat</source>
        <translation>Latitude</translation>
    </message>
    <message id="setting.obdata.lon">
        <source>setting.obdata.lon</source>
        <translation>Longitude</translation>
    </message>
    <message id="setting.obdata.cur_speed">
        <source>setting.obdata.cur_speed</source>
        <translation>Speed</translation>
    </message>
    <message id="setting.obdata.gps_speed">
        <source>setting.obdata.gps_speed</source>
        <translation>GPS Speed</translation>
    </message>
    <message id="setting.obdata.rpm">
        <source>setting.obdata.rpm</source>
        <translation>RPM</translation>
    </message>
    <message id="setting.obdata.driving_distance">
        <source>setting.obdata.driving_distance</source>
        <translation>Distance</translation>
    </message>
    <message id="setting.obdata.battery">
        <source>setting.obdata.battery</source>
        <translation>Battery</translation>
    </message>
    <message id="setting.obdata.acp">
        <source>setting.obdata.acp</source>
        <translation>Accel.</translation>
    </message>
    <message id="setting.obdata.fbk">
        <source>setting.obdata.fbk</source>
        <translation>Brake</translation>
    </message>
    <message id="setting.obdata.rll">
        <source>setting.obdata.rll</source>
        <translation>R. Signal</translation>
    </message>
    <message id="setting.obdata.lll">
        <source>setting.obdata.lll</source>
        <translation>L. Signal</translation>
    </message>
    <message id="setting.obdata.swa">
        <source>setting.obdata.swa</source>
        <translation>Steering</translation>
    </message>
    <message id="setting.obdata.sbt">
        <source>setting.obdata.sbt</source>
        <translation>Seat Belt</translation>
    </message>
    <message id="setting.obdata.gel">
        <source>setting.obdata.gel</source>
        <translation>Fuel</translation>
    </message>
    <message id="setting.obdata.gep">
        <source>setting.obdata.gep</source>
        <translation>Gear</translation>
    </message>
    <message id="setting.obdata.sbk">
        <source>setting.obdata.sbk</source>
        <translation>Park Brake</translation>
    </message>
    <message id="setting.obdata.tpa">
        <source>setting.obdata.tpa</source>
        <translation>Throttle</translation>
    </message>
    <message id="setting.obdata.abt">
        <source>setting.obdata.abt</source>
        <translation>Temp.</translation>
    </message>
    <message id="setting.flashdata.index">
        <source>setting.flashdata.index</source>
        <translation>No.</translation>
    </message>
    <message id="setting.flashdata.seq">
        <source>setting.flashdata.seq</source>
        <translation>Seq</translation>
    </message>
    <message id="setting.flashdata.date">
        <source>setting.flashdata.date</source>
        <translation>Date</translation>
    </message>
    <message id="setting.flashdata.time">
        <source>setting.flashdata.time</source>
        <translation>Time</translation>
    </message>
    <message id="setting.flashdata.yoil">
        <source>setting.flashdata.yoil</source>
        <translation>Day</translation>
    </message>
    <message id="setting.flashdata.lat">
        <source>setting.flashdata.lat</source>
        <translation>Latitude</translation>
    </message>
    <message id="setting.flashdata.lon">
        <source>setting.flashdata.lon</source>
        <translation>Longitude</translation>
    </message>
    <message id="setting.flashdata.driving_distance">
        <source>setting.flashdata.driving_distance</source>
        <translation>Distance</translation>
    </message>
    <message id="setting.flashdata.cur_speed">
        <source>setting.flashdata.cur_speed</source>
        <translation>Speed</translation>
    </message>
    <message id="setting.flashdata.max_speed">
        <source>setting.flashdata.max_speed</source>
        <translation>Max Speed</translation>
    </message>
    <message id="setting.flashdata.value">
        <source>setting.flashdata.value</source>
        <translation>GPS</translation>
    </message>
    <message id="setting.flashdata.battery">
        <source>setting.flashdata.battery</source>
        <translation>Battery</translation>
    </message>
    <message id="setting.disk_utility">
        <source>setting.disk_utility</source>
        <translation>Disk Utility…</translation>
    </message>
    <message id="msg.no_disk_utility">
        <source>msg.no_disk_utility</source>
        <translation>No disk tool is installed. Install &quot;GNOME Disks&quot; or &quot;KDE Partition Manager&quot;.</translation>
    </message>
    <message id="menu.open_settings_file">
        <source>menu.open_settings_file</source>
        <translation>Open Settings File…</translation>
    </message>
    <message id="msg.not_setting_file">
        <source>msg.not_setting_file</source>
        <translation>This file is not a camera settings file (config.bin).</translation>
    </message>
    <message id="menu.export_track">
        <source>menu.export_track</source>
        <translation>Export Track…</translation>
    </message>
    <message id="menu.clip_start">
        <source>menu.clip_start</source>
        <translation>Mark Clip Start</translation>
    </message>
    <message id="menu.clip_end">
        <source>menu.clip_end</source>
        <translation>Mark Clip End</translation>
    </message>
    <message id="menu.clip_clear">
        <source>menu.clip_clear</source>
        <translation>Clear Clip Marks</translation>
    </message>
    <message id="menu.export_clip">
        <source>menu.export_clip</source>
        <translation>Export Clip…</translation>
    </message>
    <message id="menu.clip_around_impact">
        <source>menu.clip_around_impact</source>
        <translation>Clip Around Impact</translation>
    </message>
    <message id="menu.export_video">
        <source>menu.export_video</source>
        <translation>Export Video…</translation>
    </message>
    <message id="msg.clip_nothing">
        <source>msg.clip_nothing</source>
        <translation>Play a recording or mark a clip first.</translation>
    </message>
    <message id="msg.clip_no_impact">
        <source>msg.clip_no_impact</source>
        <translation>The drive of the playing recording holds no impact.</translation>
    </message>
    <message id="dialog.export_track">
        <source>dialog.export_track</source>
        <translation>Export Track</translation>
    </message>
    <message id="export.track_question">
        <source>export.track_question</source>
        <translation>Export the track of the whole drive (%1 recordings) or of this recording only?</translation>
    </message>
    <message id="export.whole_drive">
        <source>export.whole_drive</source>
        <translation>Whole Drive</translation>
    </message>
    <message id="export.this_recording">
        <source>export.this_recording</source>
        <translation>This Recording</translation>
    </message>
    <message id="msg.track_exported">
        <source>msg.track_exported</source>
        <translation>The track was saved to %1.</translation>
    </message>
    <message id="msg.export_track_failed">
        <source>msg.export_track_failed</source>
        <translation>The track could not be written.</translation>
    </message>
    <message id="msg.export_track_none">
        <source>msg.export_track_none</source>
        <translation>Play a recording first; its track is what is exported.</translation>
    </message>
    <message id="msg.export_track_busy">
        <source>msg.export_track_busy</source>
        <translation>A track is still being written. Try again when it is done.</translation>
    </message>
    <message id="msg.export_track_name">
        <source>msg.export_track_name</source>
        <translation>%1 is not a GPX or KML file name. Choose a name ending in .gpx or .kml.</translation>
    </message>
    <message id="msg.export_track_over_recording">
        <source>msg.export_track_over_recording</source>
        <translation>%1 is a recording. Choose another name for the track.</translation>
    </message>
    <message id="msg.export_track_not_file">
        <source>msg.export_track_not_file</source>
        <translation>%1 is not a regular file and cannot be replaced by the track.</translation>
    </message>
    <message id="msg.export_track_no_fix">
        <source>msg.export_track_no_fix</source>
        <translation>No recording of the track has a GPS position. Nothing was written.</translation>
    </message>
    <message id="filelist.damaged">
        <source>filelist.damaged</source>
        <translation>Damaged: the recording was not closed</translation>
    </message>
    <message id="filelist.play_repaired">
        <source>filelist.play_repaired</source>
        <translation>Play repaired copy</translation>
    </message>
    <message id="repair.ask">
        <source>repair.ask</source>
        <translation>This recording was not closed properly. Repair a copy?</translation>
    </message>
    <message id="repair.repair">
        <source>repair.repair</source>
        <translation>Repair a Copy…</translation>
    </message>
    <message id="repair.folder">
        <source>repair.folder</source>
        <translation>Where to save the repaired copy</translation>
    </message>
    <message id="repair.progress">
        <source>repair.progress</source>
        <translation>Repairing %1…</translation>
    </message>
    <message id="repair.done">
        <source>repair.done</source>
        <translation>Repaired copy saved: %1 of %2 frames, %3 seconds.</translation>
    </message>
    <message id="repair.failed">
        <source>repair.failed</source>
        <translation>The recording could not be repaired: %1</translation>
    </message>
    <message id="filelist.impact">
        <source>filelist.impact</source>
        <translation>Holds an impact</translation>
    </message>
    <message id="drive.summary">
        <source>drive.summary</source>
        <translation>Drive %1 – %2 · %3 · %4 km</translation>
    </message>
    <message id="card.inserted">
        <source>card.inserted</source>
        <translation>The camera card "%1" was inserted.</translation>
    </message>
    <message id="card.open">
        <source>card.open</source>
        <translation>Open</translation>
    </message>
    <message id="card.dismiss">
        <source>card.dismiss</source>
        <translation>Dismiss</translation>
    </message>
    <message id="msg.card_removed">
        <source>msg.card_removed</source>
        <translation>The card holding the open folder was removed. Playback has stopped.</translation>
    </message>
    <message id="map.no_position">
        <source>map.no_position</source>
        <translation>No position in this recording</translation>
    </message>
    <message id="clip.choose_folder">
        <source>clip.choose_folder</source>
        <translation>Choose a Folder for the Clip</translation>
    </message>
    <message id="clip.refuse_card">
        <source>clip.refuse_card</source>
        <translation>The clip cannot be saved on the camera's card: the card is evidence and may be full. Choose a folder on another disk.</translation>
    </message>
    <message id="clip.refuse_inside">
        <source>clip.refuse_inside</source>
        <translation>The clip cannot be saved inside the folder of the opened recordings. Choose another folder.</translation>
    </message>
    <message id="clip.exporting">
        <source>clip.exporting</source>
        <translation>Exporting the clip to %1…</translation>
    </message>
    <message id="clip.cancel">
        <source>clip.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="clip.cancelling">
        <source>clip.cancelling</source>
        <translation>Cancelling…</translation>
    </message>
    <message id="clip.done">
        <source>clip.done</source>
        <translation>The clip was saved in %1 (%2 video files and clip.json).</translation>
    </message>
    <message id="clip.lead">
        <source>clip.lead</source>
        <translation>It starts %1 s before the mark, at the previous keyframe.</translation>
    </message>
    <message id="clip.failed">
        <source>clip.failed</source>
        <translation>The clip could not be exported; nothing was saved. %1</translation>
    </message>
    <message id="clip.cancelled">
        <source>clip.cancelled</source>
        <translation>The export was cancelled; nothing was saved.</translation>
    </message>
    <message id="compose.title">
        <source>compose.title</source>
        <translation>Export Video</translation>
    </message>
    <message id="compose.layout">
        <source>compose.layout</source>
        <translation>Layout:</translation>
    </message>
    <message id="compose.layout.pip">
        <source>compose.layout.pip</source>
        <translation>Rear camera in a corner</translation>
    </message>
    <message id="compose.layout.side">
        <source>compose.layout.side</source>
        <translation>Side by side</translation>
    </message>
    <message id="compose.layout.front">
        <source>compose.layout.front</source>
        <translation>Front camera only</translation>
    </message>
    <message id="compose.corner">
        <source>compose.corner</source>
        <translation>Corner:</translation>
    </message>
    <message id="compose.corner.top_left">
        <source>compose.corner.top_left</source>
        <translation>Top left</translation>
    </message>
    <message id="compose.corner.top_right">
        <source>compose.corner.top_right</source>
        <translation>Top right</translation>
    </message>
    <message id="compose.corner.bottom_left">
        <source>compose.corner.bottom_left</source>
        <translation>Bottom left</translation>
    </message>
    <message id="compose.corner.bottom_right">
        <source>compose.corner.bottom_right</source>
        <translation>Bottom right</translation>
    </message>
    <message id="compose.size">
        <source>compose.size</source>
        <translation>Size:</translation>
    </message>
    <message id="compose.size.source">
        <source>compose.size.source</source>
        <translation>As recorded</translation>
    </message>
    <message id="compose.caption">
        <source>compose.caption</source>
        <translation>Caption with time, speed, G-force and position</translation>
    </message>
    <message id="compose.file">
        <source>compose.file</source>
        <translation>Save as:</translation>
    </message>
    <message id="compose.choose">
        <source>compose.choose</source>
        <translation>Choose…</translation>
    </message>
    <message id="compose.export">
        <source>compose.export</source>
        <translation>Export</translation>
    </message>
    <message id="compose.cancel">
        <source>compose.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="compose.range">
        <source>compose.range</source>
        <translation>From %1 to %2 (%3) of the camera's clock.</translation>
    </message>
    <message id="compose.zone">
        <source>compose.zone</source>
        <translation>Times are shown in %1.</translation>
    </message>
    <message id="compose.working">
        <source>compose.working</source>
        <translation>Making the video…</translation>
    </message>
    <message id="compose.left">
        <source>compose.left</source>
        <translation>Making the video… about %1 left</translation>
    </message>
    <message id="compose.cancelling">
        <source>compose.cancelling</source>
        <translation>Stopping…</translation>
    </message>
    <message id="compose.saved">
        <source>compose.saved</source>
        <translation>The video was saved as %1.</translation>
    </message>
    <message id="compose.failed">
        <source>compose.failed</source>
        <translation>The video could not be made: %1. Nothing was saved.</translation>
    </message>
    <message id="compose.nothing">
        <source>compose.nothing</source>
        <translation>There is no video to export: %1.</translation>
    </message>
    <message id="compose.busy">
        <source>compose.busy</source>
        <translation>A video is being made. Wait until it is done or cancel it.</translation>
    </message>
    <message id="compose.no_file">
        <source>compose.no_file</source>
        <translation>Name the file to save the video as.</translation>
    </message>
    <message id="compose.exists">
        <source>compose.exists</source>
        <translation>%1 exists already. Choose it with "Choose…" to replace it, or give another name.</translation>
    </message>
    <message id="msg.format_not_backed_up">
        <source>msg.format_not_backed_up</source>
        <translation>%1 recordings on this card are not in the library.</translation>
    </message>
    <message id="archive.back_up_first">
        <source>archive.back_up_first</source>
        <translation>Back Up First</translation>
    </message>
    <message id="archive.back_up_card">
        <source>archive.back_up_card</source>
        <translation>Back Up Card…</translation>
    </message>
    <message id="archive.open_library">
        <source>archive.open_library</source>
        <translation>Open Library</translation>
    </message>
    <message id="archive.choose_library">
        <source>archive.choose_library</source>
        <translation>Choose the Library Folder</translation>
    </message>
    <message id="archive.library_name">
        <source>archive.library_name</source>
        <translation>Torva Library</translation>
    </message>
    <message id="archive.backing_up">
        <source>archive.backing_up</source>
        <translation>Backing up %1 of %2…</translation>
    </message>
    <message id="archive.backup_done">
        <source>archive.backup_done</source>
        <translation>%1 files copied and verified, %2 already in the library.</translation>
    </message>
    <message id="archive.backup_incomplete">
        <source>archive.backup_incomplete</source>
        <translation>%1 files were not copied (what was verified is kept):</translation>
    </message>
    <message id="archive.backup_cancelled">
        <source>archive.backup_cancelled</source>
        <translation>The backup was cancelled. What was verified is kept in the library.</translation>
    </message>
    <message id="archive.backup_refused">
        <source>archive.backup_refused</source>
        <translation>The backup could not start: %1</translation>
    </message>
    <message id="archive.all_days">
        <source>archive.all_days</source>
        <translation>All days</translation>
    </message>
    <message id="archive.recordings_count">
        <source>archive.recordings_count</source>
        <translation>%1 recordings</translation>
    </message>
    <message id="archive.from">
        <source>archive.from</source>
        <translation>From</translation>
    </message>
    <message id="archive.to">
        <source>archive.to</source>
        <translation>To</translation>
    </message>
    <message id="archive.impacts_only">
        <source>archive.impacts_only</source>
        <translation>Impacts only</translation>
    </message>
    <message id="archive.near">
        <source>archive.near</source>
        <translation>Passed near (latitude, longitude)</translation>
    </message>
    <message id="archive.radius">
        <source>archive.radius</source>
        <translation>Radius</translation>
    </message>
    <message id="archive.search">
        <source>archive.search</source>
        <translation>Search</translation>
    </message>
    <message id="archive.no_drives_near">
        <source>archive.no_drives_near</source>
        <translation>No drive passed there.</translation>
    </message>
    <message id="archive.bad_position">
        <source>archive.bad_position</source>
        <translation>Enter the place as latitude, longitude in degrees (37.5665, 126.9780).</translation>
    </message>
    <message id="archive.no_card">
        <source>archive.no_card</source>
        <translation>No card to back up: insert the card, or open a folder of its recordings.</translation>
    </message>
    <message id="archive.library_error">
        <source>archive.library_error</source>
        <translation>The library cannot be opened: %1</translation>
    </message>
    <message id="archive.quit_while_backing_up">
        <source>archive.quit_while_backing_up</source>
        <translation>A backup is running. Quit when it has finished, or cancel it and quit now? A cancelled backup keeps every file verified so far.</translation>
    </message>
    <message id="archive.quit_when_done">
        <source>archive.quit_when_done</source>
        <translation>Quit When Done</translation>
    </message>
    <message id="archive.cancel_and_quit">
        <source>archive.cancel_and_quit</source>
        <translation>Cancel Backup and Quit</translation>
    </message>
    <message id="archive.stay">
        <source>archive.stay</source>
        <translation>Stay</translation>
    </message>
</context>
</TS>
