#!/usr/bin/env bash
# Start-up time, side by side: process start to the first presented frame of a bare SDL window
# (bare_window) and of the application (romp: the logo's first frame, with every sound read
# and the first frame's pictures drawn; it also reports when the title screen's pictures and
# when the last picture of start-up are ready).
#
#   tools/startup_bench/run.sh [BUILD_DIR] [REPETITIONS]
#
# BUILD_DIR holds romp and bare_window (default: build). Without a display the script runs
# itself under xvfb-run, so that starting the X server is not counted. Without a sound card
# SDL's dummy audio driver is used, so that the sounds are still read and played. Each
# launch waits ROMP_BENCH_GAP seconds (0.3) for the X server to settle first. ROMP_BENCH_SIZE
# (WxH, such as 2048x1536) opens both windows at that size instead of their own.
set -euo pipefail

build=${1:-build}
reps=${2:-11}
size=()
[[ -n "${ROMP_BENCH_SIZE:-}" ]] && size=(--size "$ROMP_BENCH_SIZE")
source "$(dirname "$0")/../bench_setup.sh"
bench_setup "$([[ -n "${ROMP_BENCH_SIZE:-}" ]] && echo 2560x1920 || echo 1280x960)" "$build" "$reps"

# Each launch waits until the X server has finished with the program before: the server
# tears a closed window and its GL context down after the program has left, and a program
# started in that moment would count that work as its own.
settle() { sleep "${ROMP_BENCH_GAP:-0.3}"; }

# Milliseconds from launch to first present, as the program itself reports it.
launch() {
  local pattern=$1
  shift
  local mark out
  settle
  mark=$(date +%s%N)
  out=$(ROMP_LAUNCH_NS=$mark ROMP_STARTUP_PROBE=1 "$@" 2>&1 >/dev/null || true)
  sed -n "s/.*$pattern: \([0-9.]*\) ms.*/\1/p" <<<"$out" | head -1
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }

bare=() app=() title=() ready=()
# One run of each, unmeasured, so that both find the same warm file cache.
launch "bare first frame" "$build/bare_window" "${size[@]}" >/dev/null
launch "romp first frame" "$build/romp" "${size[@]}" >/dev/null
for ((i = 1; i <= reps; i++)); do
  b=$(launch "bare first frame" "$build/bare_window" "${size[@]}")
  settle
  mark=$(date +%s%N)
  out=$(ROMP_LAUNCH_NS=$mark ROMP_STARTUP_PROBE=1 "$build/romp" "${size[@]}" 2>&1 >/dev/null || true)
  a=$(sed -n 's/.*romp first frame: \([0-9.]*\) ms.*/\1/p' <<<"$out" | head -1)
  t=$(sed -n "s/.*romp title's pictures ready: \([0-9.]*\) ms.*/\1/p" <<<"$out" | head -1)
  r=$(sed -n 's/.*romp all pictures ready: \([0-9.]*\) ms.*/\1/p' <<<"$out" | head -1)
  skipped=$(sed -n 's/.*, \([0-9]*\) pictures skipped.*/\1/p' <<<"$out" | head -1)
  [[ -n "$b" ]] && bare+=("$b")
  [[ -n "$a" ]] && app+=("$a")
  [[ -n "$t" ]] && title+=("$t")
  [[ -n "$r" ]] && ready+=("$r")
  printf 'run %2d: bare %7s ms   romp %7s ms   title pictures ready %7s ms   all %7s ms (%s skipped)\n' \
    "$i" "${b:-?}" "${a:-?}" "${t:-?}" "${r:-?}" "${skipped:-?}"
done

mb=$(printf '%s\n' "${bare[@]}" | median)
ma=$(printf '%s\n' "${app[@]}" | median)
mt=$(printf '%s\n' "${title[@]}" | median)
mr=$(printf '%s\n' "${ready[@]}" | median)
echo "median over $reps runs (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
echo "  bare SDL window, first frame:     $mb ms"
echo "  romp, first logo frame:           $ma ms  ($(awk -v a="$ma" -v b="$mb" 'BEGIN {printf "%.2f", a / b}') x bare)"
echo "  romp, title's pictures ready:     $mt ms  ($(awk -v a="$mt" -v b="$mb" 'BEGIN {printf "%.2f", a / b}') x bare)"
echo "  romp, every picture ready:        $mr ms  ($(awk -v a="$mr" -v b="$mb" 'BEGIN {printf "%.2f", a / b}') x bare)"
