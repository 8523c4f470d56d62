#!/usr/bin/env bash
# Installs what is needed, builds, and starts the viewer on FOLDER (or on a fresh demo card).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
BUILD_DIR=$BUILD_DIR bash scripts/build.sh -DTORVA_BUILD_TESTS=OFF -DTORVA_BUILD_BENCH=OFF

folder=${1:-}
if [ -z "$folder" ]; then
    folder="$PWD/$BUILD_DIR/demo-card"
    if [ ! -d "$folder" ] || [ -z "$(ls -A "$folder" 2>/dev/null)" ]; then
        echo "Writing a demo card to $folder ..."
        "$BUILD_DIR/tool/torva-tool" demo-card "$folder"
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
There is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Run this command from a desktop session, or start it inside a virtual X server:
    xvfb-run -a -s "-screen 0 1600x1000x24" bash scripts/run.sh ${1:-}
The viewer is built at $BUILD_DIR/app/torva-viewer and the demo card is at $folder.
MSG
    exit 1
fi
exec "$BUILD_DIR/app/torva-viewer" "$folder"
