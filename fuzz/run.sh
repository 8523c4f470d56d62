#!/usr/bin/env bash
# Builds the telemetry reader with clang's libFuzzer, ASan and UBSan, and fuzzes it for SECONDS.
# Crashes land in fuzz/artifacts/; keep each one as a fixture in tests/telemetry/fixtures/.
# Usage: fuzz/run.sh SECONDS
set -euo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../recordings"
out="${FUZZ_BUILD_DIR:-$here/build}"
mkdir -p "$out" "$here/artifacts" "$out/corpus"
cp -n "$here"/corpus/* "$out/corpus/" 2>/dev/null || true

clang++ -std=c++17 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src" \
    "$here/TelemetryReaderFuzzer.cpp" \
    "$src/TRVBlackBoxData.cpp" "$src/TRVGSensor.cpp" "$src/TRVAviGSensorData.cpp" "$src/TRVAviGpsData.cpp" \
    "$src/TelemetryText.cpp" "$src/TRVMemoryTelemetrySource.cpp" "$src/TRVFileTelemetrySource.cpp" \
    "$src/NmeaPosition.cpp" \
    -o "$out/telemetry_reader_fuzzer"

"$out/telemetry_reader_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$here/artifacts/" -print_final_stats=1 "$out/corpus"
