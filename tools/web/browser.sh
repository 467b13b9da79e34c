# What the scripts that drive the page in a browser share (sourced by test.sh and bench.sh).

# puppeteer-core exactly as tools/web/package-lock.json locks it, without running any package's
# install scripts, into the folder named:
#   locked_puppeteer DIR    # then NODE_PATH=DIR/node_modules
locked_puppeteer() {
    local dir=$1 root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if ! cmp -s "$root/tools/web/package-lock.json" "$dir/package-lock.json" || [ ! -d "$dir/node_modules/puppeteer-core" ]; then
        rm -rf "$dir"
        mkdir -p "$dir"
        cp "$root/tools/web/package.json" "$root/tools/web/package-lock.json" "$dir/"
        (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
    fi
}

# Serves the page on a free loopback port (two runs on one machine do not meet) until the
# calling script exits, and waits until it answers; sets PORT.
#   serve_page [--fixtures] [FOLDER]     (serve.py's option, and the folder it serves)
serve_page() {
    local root opts=()
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if [ "${1:-}" = --fixtures ]; then opts=(--fixtures); shift; fi
    PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 "$root/tools/web/serve.py" "${opts[@]}" "$PORT" "$@" &
    SERVE_PID=$!
    trap 'kill "$SERVE_PID" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$PORT/index.html')" 2>/dev/null && break
        sleep 0.1
    done
}
