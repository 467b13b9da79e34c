#!/usr/bin/env bash
# Builds the toy and starts it in a window; without a display, runs a short headless
# tour and writes its screenshots to a folder instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target romp romp-sim
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "$(uname)" = Darwin ]; then
  status=0
  ./build/release/romp "$@" || status=$?
  # Status 3: the display could not be opened after all; fall through to the tour.
  [ "$status" -ne 3 ] && exit "$status"
fi
mkdir -p tour
echo "No display available: running a headless tour; screenshots in $(pwd)/tour/"
(cd tour && ../build/release/romp-sim ../tools/tour.sim)
