# puppeteer-core exactly as tools/web/package-lock.json locks it, without running any package's
# install scripts, into the folder named (sourced by the scripts that drive the browser):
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
