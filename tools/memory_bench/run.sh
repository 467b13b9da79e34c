#!/usr/bin/env bash
# Peak resident memory, side by side: a bare SDL window (bare_window) and the toy (romp) going
# from the title into every scene it has and back, ROUNDS times, each at two window sizes:
# one whose pixels are twice the stage's (2048 x 1536) and the stage's own (1024 x 768).
# The toy prints its resident memory after each round, which shows whether it stays flat.
#
#   tools/memory_bench/run.sh [BUILD_DIR] [ROUNDS]
#
# BUILD_DIR holds romp and bare_window (default: build). Without a display the script runs
# itself under xvfb-run on a screen large enough for both windows, with the OpenGL renderer.
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
for exe in romp bare_window; do
  if [[ ! -x "$build/$exe" ]]; then
    echo "no $build/$exe: build it first (cmake --build $build --target romp bare_window)" >&2
    exit 2
  fi
done
if [[ -z "${DISPLAY:-}" && -z "${ROMP_BENCH_UNDER_XVFB:-}" ]]; then
  exec env ROMP_BENCH_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 2560x1920x24" "$0" "$build" "$rounds"
fi
if [[ -z "${SDL_AUDIODRIVER:-}" && ! -e /dev/snd/controlC0 ]]; then
  export SDL_AUDIODRIVER=dummy
fi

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
  if [[ -n "$first" && -n "$last" ]]; then
    echo "  romp, after round 1 / $rounds: $first / $last MB"
  else
    echo "  romp did not finish its tour:"
    tail -5 "$tmp/romp" | sed 's/^/    /'
  fi
done
