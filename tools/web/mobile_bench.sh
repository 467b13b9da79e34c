#!/usr/bin/env bash
# The page's start on a phone's link (10 Mbit/s, 70 ms, processor 4x slower), LOADS fresh loads
# (default 3): first logo frame, title touchable, bytes before the logo, and whether the park,
# chosen at once, was whole when its transition uncovered it. Environment as tools/web/test.sh.
#   bash tools/web/mobile_bench.sh [LOADS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$ROOT/build/web/bench
mkdir -p "$OUT"
bash "$ROOT/tools/web/build.sh" >"$OUT/build.log" 2>&1 || { tail -30 "$OUT/build.log"; exit 1; }
source "$ROOT/tools/web/browser.sh"
NODE=$ROOT/build/web/node
locked_puppeteer "$NODE"
serve_page --fixtures "$ROOT/build/web/site" >/dev/null
NODE_PATH=$NODE/node_modules node "$ROOT/tools/web/mobile_bench.js" "http://127.0.0.1:$PORT/index.html" "${1:-3}"
