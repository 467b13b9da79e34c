#!/usr/bin/env bash
# Builds the web page, serves it on 127.0.0.1 and runs the headless-Chromium test against it
# (tools/web/browser_test.js), which saves its screenshots into build/web/shots.
# Needs Debian's chromium and puppeteer-core from npm (puppeteer-core drives the machine's own
# browser; the full puppeteer package would download another). Run as root on a fresh machine:
# the build installs what it needs.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${ROMP_WEB_CACHE:-$ROOT/build/web-cache}
bash "$ROOT/tools/web/build.sh"
dpkg -s chromium >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -y -q chromium
NODE=$CACHE/node
if [ ! -d "$NODE/node_modules/puppeteer-core" ]; then
    mkdir -p "$NODE"
    (cd "$NODE" && { [ -f package.json ] || npm init -y >/dev/null; } && npm install --no-audit --no-fund puppeteer-core >/dev/null)
fi
# A free port, so that two runs on one machine do not meet.
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$ROOT/tools/web/serve.py" "$PORT" &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$PORT/index.html')" 2>/dev/null && break
    sleep 0.1
done
NODE_PATH=$NODE/node_modules node "$ROOT/tools/web/browser_test.js" "http://127.0.0.1:$PORT/index.html" "$ROOT/build/web/shots"
