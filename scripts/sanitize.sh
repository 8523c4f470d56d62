#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (BUILD_DIR
# overrides) and runs the whole test suite there. Not part of CI: it takes several times as long.
#
#   bash scripts/sanitize.sh             # build and run every test
#   bash scripts/sanitize.sh -R Config   # extra arguments go to ctest
#
# JOBS sets the build and test parallelism (default 4).
#
# ASAN_OPTIONS:
#   new_delete_type_mismatch=0  Qt WebEngine (Chromium) frees some of its own objects through a base of
#                               another size; that report is inside Qt WebEngine, not in our code, and
#                               would stop every test that shows the map page.
#   detect_leaks=0              libVLC's plugins, fontconfig and Qt WebEngine keep caches for the life
#                               of the process on purpose; set detect_leaks=1 to look for leaks anyway.
# UBSAN_OPTIONS stops a test at the first report, with its stack.
# Both can be overridden from the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-4}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVA_BUILD_TESTS=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-new_delete_type_mismatch=0:detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 1800 "$@"
