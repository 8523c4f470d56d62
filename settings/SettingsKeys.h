#pragma once

// Program settings (QSettings keys) of the settings library.
namespace SettingsKeys {

// Passwords that a default settings record carries (text, at most 16 bytes are used).
inline constexpr char defaultWifiPassword[] = "defaultWifiPassword";
inline constexpr char defaultStationPassword[] = "defaultStationPassword";

} // namespace SettingsKeys
