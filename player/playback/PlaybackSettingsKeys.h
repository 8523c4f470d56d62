#pragma once

// QSettings keys of the player.
namespace PlaybackSettingsKeys {

// Whether the other camera's recording is shown as an inset (true unless the user hid it).
inline constexpr char ShowInset[] = "player/showInset";

} // namespace PlaybackSettingsKeys
