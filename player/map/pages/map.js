// Script interface called by the application:
//   setLatLag(lng, lat)   longitude first, both decimal-degree texts ("127.016667", "37.585000")
//   TRVDebug(text)        a diagnostic line, kept for trvState and the console, never shown
//   trvSetStatus(text)    the text of the status line (already in the user's language)
//   trvSetTileUrl(url)    the tile address ({z}/{x}/{y}); tiles that fail to load are left out
//   trvSetTrack(points)   the recording's track, [[lat, lng, km/h], ...]; an empty list clears it
//   trvSetDrive(parts)    the other recordings of the drive, [{row, points: [[lat, lng], ...]}, ...], in a
//                         muted colour; a click on one sets the title to "trv-pick:row:fraction:n"
//   trvState()            what the page shows, as JSON (used by the tests)
var trv = { lng: null, lat: null, debug: "", updates: 0, pans: 0, map: null, marker: null,
            tiles: null, tileUrl: "", tileErrors: 0, track: null, trackFitted: false, trackPoints: 0, trackSegments: 0,
            placed: false, drive: null, driveParts: 0, drivePoints: 0, picks: 0, lastPick: null };

// The rest of the drive stays in the background of the recording's own, speed-coloured track.
var TRV_DRIVE_COLOUR = "#7d8590";

// Part of the view, from each edge, that the marker may enter before the view follows it.
var TRV_EDGE = 0.2;
var TRV_ZOOM = 16;
// Smallest view (pixels each way) worth fitting the track into.
var TRV_MIN_FIT_SIZE = 64;
// Speeds (km/h) of the colour scale: green at 0, yellow at half, red from the top on.
var TRV_SPEED_TOP = 120;
var TRV_SPEED_STEPS = 12;

function trvShowStatus(text) {
  document.getElementById("status").textContent = text;
}

function trvInitMap() {
  // Leaflet is a local copy; the page still answers the script calls without it.
  if (typeof L === "undefined")
    return;
  trv.map = L.map("map", { zoomControl: true, attributionControl: true })
             .setView([37.5665, 126.9780], 13);
  trv.map.attributionControl.setPrefix(false);
  // The page is loaded while its view is hidden behind the list; when it is shown (or resized)
  // Leaflet must learn its size again, or the track is clipped to the old, empty view.
  if (typeof ResizeObserver !== "undefined") {
    new ResizeObserver(function () {
      trv.map.invalidateSize({ animate: false });
      if ((trv.track || trv.drive) && !trv.trackFitted)
        trvFitTrack();
    }).observe(document.getElementById("map"));
  }
}

function trvSetTileUrl(url) {
  trv.tileUrl = String(url);
  if (!trv.map)
    return false;
  if (trv.tiles) {
    trv.map.removeLayer(trv.tiles);
    trv.tiles = null;
  }
  if (!/^https?:\/\/[^\s]+$/i.test(trv.tileUrl))
    return false;
  // Plain-text attribution: a link would lead the view away from this page.
  trv.tiles = L.tileLayer(trv.tileUrl, { maxZoom: 19, attribution: "\u00a9 OpenStreetMap contributors" });
  trv.tiles.on("tileerror", function () { trv.tileErrors += 1; });
  trv.tiles.addTo(trv.map);
  return true;
}

function trvInsideView(latlng) {
  var size = trv.map.getSize();
  var p = trv.map.latLngToContainerPoint(latlng);
  return p.x >= size.x * TRV_EDGE && p.x <= size.x * (1 - TRV_EDGE) &&
         p.y >= size.y * TRV_EDGE && p.y <= size.y * (1 - TRV_EDGE);
}

function trvFollow(latlng) {
  var map = trv.map;
  var size = map.getSize();
  if (!trv.placed || size.x <= 0 || size.y <= 0) {
    map.setView(latlng, trv.placed ? map.getZoom() : TRV_ZOOM, { animate: false });
    trv.placed = true;
    return;
  }
  if (trvInsideView(latlng))
    return;
  // A glide for a marker near the view; a far one (another recording) is shown at once.
  var p = map.latLngToContainerPoint(latlng);
  var near = p.x > -size.x && p.x < 2 * size.x && p.y > -size.y && p.y < 2 * size.y;
  map.panTo(latlng, { animate: near, duration: 0.5 });
  trv.pans += 1;
}

function setLatLag(lng, lat) {
  var x = parseFloat(lng);
  var y = parseFloat(lat);
  if (!isFinite(x) || !isFinite(y) || Math.abs(x) > 180 || Math.abs(y) > 90)
    return false;
  trv.lng = x;
  trv.lat = y;
  trv.updates += 1;
  trvShowStatus("");
  document.getElementById("coords").textContent = y.toFixed(6) + ", " + x.toFixed(6);
  if (trv.map) {
    var latlng = L.latLng(y, x);
    if (!trv.marker) {
      trv.marker = L.circleMarker(latlng, { radius: 7, weight: 2, color: "#ffffff", fillColor: "#1e6fd9",
                                            fillOpacity: 1, interactive: false, pane: "markerPane" })
                    .addTo(trv.map);
    } else {
      trv.marker.setLatLng(latlng);
    }
    trvFollow(latlng);
  }
  return true;
}

function TRVDebug(text) {
  trv.debug = String(text);
  console.debug(trv.debug);
}

function trvSetStatus(text) {
  trvShowStatus(String(text));
}

function trvSpeedColour(speed) {
  var t = Math.round(Math.max(0, Math.min(1, speed / TRV_SPEED_TOP)) * TRV_SPEED_STEPS) / TRV_SPEED_STEPS;
  return "hsl(" + Math.round(120 * (1 - t)) + ", 85%, 42%)";
}

function trvValidPoints(points) {
  var valid = [];
  if (!Array.isArray(points))
    return valid;
  for (var i = 0; i < points.length; ++i) {
    var p = points[i];
    if (!Array.isArray(p) || p.length < 2)
      continue;
    var lat = Number(p[0]), lng = Number(p[1]), speed = p.length > 2 ? Number(p[2]) : 0;
    if (!isFinite(lat) || !isFinite(lng) || Math.abs(lat) > 90 || Math.abs(lng) > 180)
      continue;
    valid.push([lat, lng, isFinite(speed) ? speed : 0]);
  }
  return valid;
}

function trvSetTrack(points) {
  var valid = trvValidPoints(points);
  trv.trackPoints = valid.length;
  trv.trackSegments = 0;
  if (!trv.map)
    return true;
  if (trv.track) {
    trv.map.removeLayer(trv.track);
    trv.track = null;
  }
  if (valid.length === 0)
    return true;
  // Consecutive segments of one colour share a line, so an hour's track stays a few hundred lines.
  var group = L.featureGroup();
  var run = [[valid[0][0], valid[0][1]]];
  var colour = null;
  for (var i = 1; i < valid.length; ++i) {
    var c = trvSpeedColour((valid[i - 1][2] + valid[i][2]) / 2);
    if (colour !== null && c !== colour) {
      L.polyline(run, { color: colour, weight: 4, opacity: 0.9, interactive: false }).addTo(group);
      run = [run[run.length - 1]];
    }
    colour = c;
    run.push([valid[i][0], valid[i][1]]);
    trv.trackSegments += 1;
  }
  if (colour !== null)
    L.polyline(run, { color: colour, weight: 4, opacity: 0.9, interactive: false }).addTo(group);
  else
    L.circleMarker(run[0], { radius: 3, weight: 0, fillColor: trvSpeedColour(valid[0][2]), fillOpacity: 1,
                             interactive: false }).addTo(group);
  group.addTo(trv.map);
  trv.track = group;
  trv.trackFitted = false;
  trvFitTrack();
  return true;
}

function trvPick(row, points, latlng) {
  var best = 0, bestDistance = Infinity;
  for (var i = 0; i < points.length; ++i) {
    var d = trv.map.distance(latlng, L.latLng(points[i][0], points[i][1]));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  var fraction = points.length > 1 ? best / points.length : 0;
  trv.picks += 1;
  trv.lastPick = { row: row, fraction: fraction };
  // The title is how the application hears of the click.
  document.title = "trv-pick:" + row + ":" + fraction.toFixed(4) + ":" + trv.picks;
}

function trvSetDrive(parts) {
  trv.driveParts = 0;
  trv.drivePoints = 0;
  if (!trv.map)
    return true;
  if (trv.drive) {
    trv.map.removeLayer(trv.drive);
    trv.drive = null;
  }
  var group = L.featureGroup();
  (Array.isArray(parts) ? parts : []).forEach(function (part) {
    var points = trvValidPoints(part && part.points);
    if (points.length === 0)
      return;
    var row = Number(part.row);
    var line = L.polyline(points.map(function (p) { return [p[0], p[1]]; }),
                          { color: TRV_DRIVE_COLOUR, weight: 5, opacity: 0.75 });
    line.on("click", function (event) { trvPick(row, points, event.latlng); });
    line.addTo(group);
    trv.driveParts += 1;
    trv.drivePoints += points.length;
  });
  if (trv.driveParts === 0)
    return true;
  group.addTo(trv.map);
  group.bringToBack();
  trv.drive = group;
  trv.trackFitted = false;
  trvFitTrack();
  return true;
}

function trvShownBounds() {
  var bounds = null;
  [trv.track, trv.drive].forEach(function (layer) {
    if (!layer)
      return;
    var b = layer.getBounds();
    if (!b.isValid())
      return;
    if (bounds)
      bounds.extend(b);
    else
      bounds = L.latLngBounds(b.getSouthWest(), b.getNorthEast());
  });
  return bounds;
}

// The whole drive in view, inside the part where the marker does not move the view.
function trvFitTrack() {
  // A view squeezed to a strip (hidden behind the list) would fit the drive at a useless zoom;
  // wait until it has a real size.
  var size = trv.map.getSize();
  if (size.x < TRV_MIN_FIT_SIZE || size.y < TRV_MIN_FIT_SIZE)
    return;
  var bounds = trvShownBounds();
  if (!bounds)
    return;
  trv.map.fitBounds(bounds, { padding: [size.x * (TRV_EDGE + 0.05), size.y * (TRV_EDGE + 0.05)],
                                             maxZoom: TRV_ZOOM, animate: false });
  trv.placed = true;
  trv.trackFitted = true;
}

function trvLatLng(latlng) {
  return latlng ? { lat: latlng.lat, lng: latlng.lng } : null;
}

function trvState() {
  var map = trv.map;
  return JSON.stringify({
    lng: trv.lng, lat: trv.lat, debug: trv.debug, updates: trv.updates, pans: trv.pans,
    leaflet: typeof L !== "undefined" ? L.version : null,
    status: document.getElementById("status").textContent,
    coords: document.getElementById("coords").textContent,
    marker: trv.marker ? trvLatLng(trv.marker.getLatLng()) : null,
    markerOnMap: !!(map && trv.marker && map.hasLayer(trv.marker)),
    center: map ? trvLatLng(map.getCenter()) : null,
    zoom: map ? map.getZoom() : null,
    markerInView: !!(map && trv.marker && map.getBounds().contains(trv.marker.getLatLng())),
    tileUrl: trv.tileUrl, tiles: !!(map && trv.tiles && map.hasLayer(trv.tiles)), tileErrors: trv.tileErrors,
    track: { points: trv.trackPoints, segments: trv.trackSegments,
             lines: trv.track ? trv.track.getLayers().length : 0,
             onMap: !!(map && trv.track && map.hasLayer(trv.track)),
             colours: trv.track ? trv.track.getLayers().map(function (l) { return l.options.color || l.options.fillColor; }) : [] },
    drive: { parts: trv.driveParts, points: trv.drivePoints, onMap: !!(map && trv.drive && map.hasLayer(trv.drive)),
             rows: trv.drive ? trv.drive.getLayers().length : 0, colour: TRV_DRIVE_COLOUR },
    picks: trv.picks, lastPick: trv.lastPick
  });
}

trvInitMap();
