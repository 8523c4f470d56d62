#pragma once

// QSettings keys of the application.
namespace SettingsKeys {

// The interface languages the application runs in from its next start on.
inline constexpr char AppleLanguages[] = "AppleLanguages";

} // namespace SettingsKeys
