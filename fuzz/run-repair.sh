#!/usr/bin/env bash
# Builds the repair's reader with clang's libFuzzer, ASan and UBSan, and fuzzes it for SECONDS.
# The reference recording (the configuration the walk reads the bytes with) and the seed corpus
# (pieces of a real recording's media data) are made here with ffmpeg. Crashes land in fuzz/artifacts/.
# Usage: fuzz/run-repair.sh SECONDS
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/.."
out="${FUZZ_BUILD_DIR:-$here/build}"
mkdir -p "$out" "$here/artifacts" "$out/repair-corpus"

reference="$out/repair-reference.mp4"
if [ ! -s "$reference" ]; then
    ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=30:duration=2 \
        -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -vf format=yuv420p \
        -c:v libx264 -preset veryfast -g 30 -c:a aac -b:a 64k -movflags +faststart "$reference"
fi
# Seeds: the head of the media data, a piece from its middle, and the whole file.
python3 - "$reference" "$out/repair-corpus" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 0
while at + 8 <= len(data):
    size, kind = struct.unpack('>I4s', data[at:at + 8])
    if kind == b'mdat':
        media = data[at + 8:at + size]
        open(sys.argv[2] + '/head', 'wb').write(media[:8192])
        open(sys.argv[2] + '/middle', 'wb').write(media[len(media) // 2:len(media) // 2 + 8192])
        break
    at += max(size, 8)
open(sys.argv[2] + '/whole', 'wb').write(data[:65536])
PY

clang++ -std=c++17 -O1 -g -fno-omit-frame-pointer -fPIC \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/media/repair" -I"$root/recordings" -I"$root/resources" \
    $(pkg-config --cflags Qt6Core libavcodec libavutil) \
    "$here/RepairReaderFuzzer.cpp" \
    "$root/recordings/Mp4Bytes.cpp" "$root/media/repair/RepairReference.cpp" "$root/media/repair/MdatWalk.cpp" \
    "$root/recordings/TRVMemoryTelemetrySource.cpp" "$root/recordings/TRVFileTelemetrySource.cpp" \
    "$root/resources/NativePath.cpp" \
    $(pkg-config --libs Qt6Core libavcodec libavutil) \
    -o "$out/repair_reader_fuzzer"

TORVA_FUZZ_REFERENCE="$reference" TORVA_FUZZ_SCRATCH="$out/repair-scratch.mp4" \
    "$out/repair_reader_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$here/artifacts/" -print_final_stats=1 "$out/repair-corpus"
