#pragma once

// QSettings keys of the map page library.
namespace MapSettingsKeys {

// Tile address of the map page, Leaflet form with {z}, {x} and {y}. Missing or not an http(s)
// address: the OpenStreetMap tiles below.
inline constexpr char MapTileUrl[] = "map/tileUrl";
inline constexpr char DefaultMapTileUrl[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

} // namespace MapSettingsKeys
