#!/usr/bin/env bash
# Takes the screenshot the software centres show: the viewer on a fresh demo card, playing one
# of its recordings, on a private X server. Look at the result before committing it.
#   packaging/take-screenshot.sh BUILD_DIR [OUT.png] [SECONDS_OF_PLAY]
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [OUT.png] [SECONDS_OF_PLAY]}")
out=$(realpath -m "${2:-$(dirname "$0")/screenshots/main-window.png}")
seconds=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo card's recordings copied into one folder, so that the list shows all of them while the
# first front recording of an event plays.
"$build/tool/torva-tool" demo-card "$work/card" >/dev/null
mkdir "$work/recordings"
find "$work/card" -name '*.mp4' -exec cp {} "$work/recordings" \;
recording=$("$build/tool/torva-tool" scan "$work/recordings" | awk -F '\t' '$1 == 2 && $3 ~ /_F\./ { print $4; exit }')
[ -n "$recording" ] || recording=$("$build/tool/torva-tool" scan "$work/recordings" | head -n 1 | cut -f 4)

# The viewer's own settings stay in the scratch folder; the window is 1020 x 640, centred.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
export BUILD="$build" RECORDING="$recording" OUT="$out" SECONDS_OF_PLAY="$seconds"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    "$BUILD/app/torva-viewer" "$RECORDING" 2>"$HOME/viewer.log" &
    viewer=$!
    sleep "$SECONDS_OF_PLAY"
    ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size 1020x640 -i "$DISPLAY+290,180" -frames:v 1 "$OUT"
    kill "$viewer"
    wait "$viewer" || true
'
echo "$out"
