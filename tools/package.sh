#!/usr/bin/env bash
# Builds the release binary and packs it as a Debian package: build/package/romp_<version>_<arch>.deb.
# Needs what tools/setup.sh installs (dpkg-shlibdeps comes with build-essential's dpkg-dev).
#   bash tools/package.sh
# Install it with: sudo apt install ./build/package/romp_*.deb
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-8}
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" --target romp romp_atlas
OUT=$ROOT/build/package
rm -rf "$OUT"
cpack -G DEB --config build/release/CPackConfig.cmake -B "$OUT" >"$ROOT/build/release/cpack.log" 2>&1 \
    || { tail -30 "$ROOT/build/release/cpack.log"; exit 1; }
# CPack's own work folder is left beside the package: only the .deb is kept.
rm -rf "$OUT/_CPack_Packages"
DEB=$(ls "$OUT"/romp_*.deb)
dpkg-deb --field "$DEB" Package Version Architecture Depends
echo "package: $DEB ($(du -h "$DEB" | cut -f1))"
