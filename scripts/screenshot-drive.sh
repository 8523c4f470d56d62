#!/bin/bash
# The README's picture of a drive on the map: the demo card under Xvfb, its morning drive's last
# recording (the one with the knock) playing, the map shown, paused, the window cropped.
# Usage: scripts/screenshot-drive.sh [BUILD_DIR] [OUT.png]   (needs xvfb-run, xdotool, ImageMagick)
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs/images/drive-map-impacts.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tool/torva-tool" demo-card "$work/card" >/dev/null
cat >"$work/shot.sh" <<SHOT
#!/bin/bash
set -euo pipefail
export HOME="$work/home" TORVA_VLC_ARGS=--aout=dummy
[ "\$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "\$HOME"
"$build/app/torva-viewer" "$work/card/Normal/alwa_20240517_083000_F.mp4" &
viewer=\$!
for _ in \$(seq 1 60); do xdotool search --name TORVA >/dev/null 2>&1 && break; sleep 0.5; done
sleep 4                                      # the drive is read and the picture runs
xdotool mousemove 1055 145 click 1; sleep 3  # the map button of the centred 1020x640 window
xdotool key space; sleep 1                   # paused
import -window root -crop 1000x620+140+90 "$out"
kill \$viewer
SHOT
chmod +x "$work/shot.sh"
xvfb-run -a -s "-screen 0 1280x800x24" "$work/shot.sh"
echo "$out"
