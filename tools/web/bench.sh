#!/usr/bin/env bash
# The busy park's frame time in headless Chromium beside the native build's, in one run on this
# machine, and the page's download size and start-up time:
#   bash tools/web/bench.sh
# Native: build/release/bench_toy --benchmark_filter=BusyPark (software renderer, and the OpenGL
# one under xvfb-run), built if missing. Browser: the page's benchmark mode (?bench=busypark) on
# the same workload, drawn from the atlases and with one texture per picture, each without and
# with one pixel read back per frame (tools/web/bench.js), ROUNDS times over (default 3). Environment
# as tools/web/test.sh.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${ROMP_WEB_CACHE:-$ROOT/build/web-cache}
SITE=$ROOT/build/web/site
OUT=$ROOT/build/web/bench
mkdir -p "$OUT"

bash "$ROOT/tools/web/build.sh" >"$OUT/build.log" 2>&1 || { tail -30 "$OUT/build.log"; exit 1; }
if [ ! -x "$ROOT/build/release/bench_toy" ]; then
    (cd "$ROOT" && cmake --preset release >/dev/null && cmake --build --preset release -j "${JOBS:-8}" --target bench_toy >/dev/null)
fi
source "$ROOT/tools/web/browser.sh"
NODE=$ROOT/build/web/node
locked_puppeteer "$NODE"

echo "native: bench_toy --benchmark_filter=BusyPark"
(cd "$ROOT" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 2560x1920x24" build/release/bench_toy \
    --benchmark_filter=BusyPark --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$OUT/native.json" 2>"$OUT/native.log") || { tail -20 "$OUT/native.log"; exit 1; }

echo "browser: the page's benchmark mode"
serve_page "$SITE" >/dev/null
NODE_PATH=$NODE/node_modules node "$ROOT/tools/web/bench.js" "http://127.0.0.1:$PORT/index.html" 5 "${ROUNDS:-3}" >"$OUT/browser.json"

python3 - "$OUT/native.json" "$OUT/browser.json" "$SITE" <<'PY'
import gzip, json, os, sys
native, browser, site = json.load(open(sys.argv[1])), json.load(open(sys.argv[2])), sys.argv[3]
print(f"\nbusy park, ms per frame, on {os.cpu_count()} cores ({native['context'].get('host_name', '')})")
for b in native['benchmarks']:
    if b.get('aggregate_name') == 'median':
        quads = b.get('quads')
        q = f", {quads:.0f} quads" if quads else ''
        print(f"  native  {b['run_name']:<38} {b['real_time'] if b['time_unit'] == 'ms' else b['real_time'] / 1000:8.2f}  (median of 3 runs{q})")
print(f"  browser, median of {browser['kinds'][0]['rounds']} rounds of {browser['kinds'][0]['frames']} frames: "
      "callback (its CPU time), interval between frames; each round's callback in brackets")
for f in browser['kinds']:
    name = f"browser {f['renderer']}{', 1 px read back' if f['sync'] else ''}"
    print(f"  {name:<46} {f['cpu_ms']['median']:8.2f}  callback (90th pc {f['cpu_ms']['p90']:.2f}), "
          f"interval {f['interval_ms']['median']:.2f} (90th pc {f['interval_ms']['p90']:.2f}); "
          f"{f['quads']} quads, {f['draw_calls']} draw calls, {f['skipped']} skipped "
          f"[{', '.join(f'{v:.2f}' for v in f['cpu_ms']['rounds'])}]")
print("\nstart-up: navigation to the first logo frame, ms (median of loads, each in a fresh context)")
for k, v in browser['startup'].items():
    print(f"  {k:<12} {v['median_ms']:7.0f}   ({', '.join(f'{t:.0f}' for t in v['all_ms'])})")
print("\ndownload, bytes (raw / gzip -9)")
total = [0, 0]
for name in ('romp.wasm', 'romp.data', 'romp.js', 'romp.worker.js', 'index.html'):
    raw = open(os.path.join(site, name), 'rb').read()
    gz = len(gzip.compress(raw, 9))
    total[0] += len(raw); total[1] += gz
    print(f"  {name:<15} {len(raw):>10,} {gz:>10,}")
print(f"  {'total':<15} {total[0]:>10,} {total[1]:>10,}")
PY
