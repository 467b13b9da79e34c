#!/usr/bin/env bash
# Builds the toy and runs the whole suite, then again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
JOBS="$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
ctest --preset release -j "$JOBS"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
ctest --preset asan -j "$JOBS"
# The web build and its headless-browser test only when asked (ROMP_WEB=1; CI runs it after this
# script): on a fresh machine it installs emscripten and Chromium and builds the wasm libraries
# first, which the native suite never needs.
if [ "${ROMP_WEB:-0}" = 1 ]; then
    JOBS="$JOBS" bash tools/web/test.sh
fi
