#!/usr/bin/env bash
# Peak resident memory, side by side: a bare SDL window (bare_window) and the toy (romp) going
# from the title into every scene it has and back, ROUNDS times, each at two window sizes:
# one whose pixels are twice the stage's (2048 x 1536) and the stage's own (1024 x 768),
# three seconds in each scene. Then FLAT_ROUNDS quick round trips (a third of a second in
# each scene) at 1024 x 768, whose first and last rounds' resident memory show whether it
# stays flat. The toy also reports, for the transitions, its longest frame and how many
# pictures were left out of a frame because they were not made in time, and the bytes its
# textures hold on each screen and during the transitions (in MB and in layers: textures as
# large as the whole stage at the window's scale).
#
#   tools/memory_bench/run.sh [BUILD_DIR] [ROUNDS] [FLAT_ROUNDS]
#
# BUILD_DIR holds romp and bare_window (default: build). Without a display the script runs
# itself under xvfb-run on a screen large enough for both windows, with the OpenGL renderer.
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
flat=${3:-50}
source "$(dirname "$0")/../bench_setup.sh"
bench_setup 2560x1920 "$build" "$rounds" "$flat"

# Peak resident set of a command, in MB (GNU time's maximum resident set size).
peak() {
  local log=$1
  shift
  /usr/bin/time -f 'maxrss %M' -o "$log.time" "$@" >/dev/null 2>"$log" || true
  awk '/^maxrss/ {printf "%.1f", $2 / 1024}' "$log.time"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 2048x1536 1024x768; do
  b=$(peak "$tmp/bare" "$build/bare_window" --size "$size" --seconds 3)
  a=$(peak "$tmp/romp" "$build/romp" --size "$size" --tour "$rounds")
  echo "window $size:"
  sed -n 's/^tour: /  romp /p' "$tmp/romp"
  first=$(sed -n 's/^tour: round 1, rss \([0-9.]*\) MB.*/\1/p' "$tmp/romp")
  last=$(sed -n "s/^tour: round $rounds, rss \\([0-9.]*\\) MB.*/\\1/p" "$tmp/romp")
  echo "  bare SDL window, peak:  $b MB"
  echo "  romp, peak:             $a MB  ($(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}') x bare)"
  echo "  romp adds:              $(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.1f", a - b}') MB over the bare window"
  if [[ -z "$first" || -z "$last" ]]; then
    echo "  romp did not finish its tour:"
    tail -5 "$tmp/romp" | sed 's/^/    /'
  fi
done
if ((flat > 0)); then
  a=$(peak "$tmp/flat" "$build/romp" --size 1024x768 --tour "$flat:10")
  first=$(sed -n 's/^tour: round 1, rss \([0-9.]*\) MB.*/\1/p' "$tmp/flat")
  last=$(sed -n "s/^tour: round $flat, rss \\([0-9.]*\\) MB.*/\\1/p" "$tmp/flat")
  echo "$flat round trips through every scene at 1024x768: rss after round 1 ${first:-?} MB, after round $flat ${last:-?} MB (peak $a MB)"
  [[ -n "$last" ]] || tail -5 "$tmp/flat" | sed 's/^/    /'
fi
