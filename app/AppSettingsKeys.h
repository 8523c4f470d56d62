#pragma once

// QSettings keys of the application (main window).
namespace AppSettingsKeys {

// The interface languages the application runs in from its next start on.
inline constexpr char AppleLanguages[] = "AppleLanguages";

} // namespace AppSettingsKeys
