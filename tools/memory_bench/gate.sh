#!/usr/bin/env bash
# The title's parental gate on the real window, online with a banner of MEGABYTES MB (a PNG of
# SIDE x SIDE pixels) from a stand-in site on the loopback interface: CYCLES openings and
# closings of the gate, the resident memory after the first and the last, the longest frame
# meanwhile (the banner's arrival included), and the files left in the temporary folder.
#
#   tools/memory_bench/gate.sh [BUILD_DIR] [CYCLES] [MEGABYTES] [SIDE]
set -euo pipefail

build=${1:-build}
cycles=${2:-200}
megabytes=${3:-2}
side=${4:-1024}
source "$(dirname "$0")/../bench_setup.sh"
bench_setup 1280x1024 "$build" "$cycles" "$megabytes" "$side"

tmp=$(mktemp -d)
site_pid=
trap '[[ -n "$site_pid" ]] && kill "$site_pid"; rm -rf "$tmp"' EXIT
python3 "$(dirname "$0")/gate_site.py" "$tmp/port" "$megabytes" "$side" &
site_pid=$!
for _ in $(seq 100); do [[ -s "$tmp/port" ]] && break; sleep 0.1; done
read -r port bytes <"$tmp/port"
mkdir "$tmp/t"
TMPDIR="$tmp/t" ROMP_PROBE_URL="http://127.0.0.1:$port/probe" ROMP_SITE_HOST="http://127.0.0.1:$port" \
  "$build/romp" --size 1024x768 --gate-cycles "$cycles" 2>"$tmp/log" >/dev/null || true
echo "banner: $side x $side pixels, $bytes bytes"
grep '^gate:' "$tmp/log" || tail -5 "$tmp/log"
echo "files left in the temporary folder: $(find "$tmp/t" -mindepth 1 | wc -l)"
