#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing need. Run as root.
set -euo pipefail

PACKAGES=(
    # build
    cmake g++ make pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
    qt6-l10n-tools libqt6opengl6-dev libgl-dev libvlc-dev libcups2-dev
    libgtest-dev libgmock-dev libbenchmark-dev librsvg2-bin
    libx11-dev libxext-dev
    # media writing (clips, composed videos, repair) and the library index
    libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
    # SHA-256 of clips and their sources at the processor's speed (OpenSSL uses its SHA instructions)
    libssl-dev
    libqt6sql6-sqlite
    # the library index through SQLite's own interface (the list of 100,000 recordings at once)
    libsqlite3-dev
    # run
    vlc-plugin-base vlc-plugin-video-output qt6-qpa-plugins libqt6svg6 qt6-image-formats-plugins
    udisks2 dbus policykit-1 dosfstools mtools qt6-translations-l10n
    # run: fonts for the Korean texts and the voice languages' own names (the package recommends them)
    fonts-noto-cjk fonts-thai-tlwg fonts-dejavu-core
    # demo card and tests
    ffmpeg cups printer-driver-cups-pdf cups-client poppler-utils xvfb xauth gpsbabel
    # benchmarks only: VLC's own Qt interface is the peer of the viewer's start, memory and CPU
    vlc-bin vlc-plugin-qt xdotool
    clang libclang-rt-14-dev
    # the format check run by the tests
    clang-format
    # benchmarks (measuring peers)
    libimage-exiftool-perl
    # installing and packaging
    desktop-file-utils appstream man-db dpkg-dev file lintian
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Run this script as root (or with sudo) to install them." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
