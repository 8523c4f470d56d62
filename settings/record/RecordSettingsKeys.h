#pragma once

// Program settings (QSettings keys) of the settings record library.
namespace RecordSettingsKeys {

// Passwords that a default settings record carries (text, at most 16 bytes are used).
inline constexpr char defaultWifiPassword[] = "defaultWifiPassword";
inline constexpr char defaultStationPassword[] = "defaultStationPassword";
// Their values when the user has set none, as the camera ships.
inline constexpr char shippedWifiPassword[] = "48205739";
inline constexpr char shippedStationPassword[] = "kestub46";

} // namespace RecordSettingsKeys
