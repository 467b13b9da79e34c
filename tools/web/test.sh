#!/usr/bin/env bash
# Builds the web page, serves it on 127.0.0.1 with the gate's fixtures and runs the
# headless-Chromium test against it (tools/web/browser_test.js), which saves its screenshots into
# build/web/shots. Needs Debian's chromium and puppeteer-core from npm, at the version and with
# the checksums of tools/web/package-lock.json (puppeteer-core drives the machine's own browser;
# the full puppeteer package would download another). On a fresh Debian 12 machine it installs
# what it needs (as root, or through sudo).
# Environment: as tools/web/build.sh (ROMP_WEB_CACHE, JOBS).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$ROOT/build/web

# --- Packages: the build's and the test's, in one go, with one quiet update of the package
# lists when one of them is not known yet (a fresh machine has no lists).
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
need=()
for p in emscripten librsvg2-bin cmake ninja-build dpkg-dev bzip2 python3 chromium; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
# A Node.js from elsewhere brings its own npm, which Debian's npm package would fight.
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
    for p in "${need[@]}"; do
        if ! apt-cache show --no-all-versions "$p" >/dev/null 2>&1; then
            $SUDO apt-get update -qq
            break
        fi
    done
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

bash "$ROOT/tools/web/build.sh"

# --- puppeteer-core exactly as locked.
source "$ROOT/tools/web/browser.sh"
NODE=$OUT/node
locked_puppeteer "$NODE"

serve_page --fixtures
NODE_PATH=$NODE/node_modules node "$ROOT/tools/web/browser_test.js" "http://127.0.0.1:$PORT/index.html" "$OUT/shots"
NODE_PATH=$NODE/node_modules node "$ROOT/tools/web/phone_test.js" "http://127.0.0.1:$PORT/index.html" "$OUT/shots"
