#!/usr/bin/env bash
# Builds the toy for the web (WebAssembly) on Debian 12 from Debian packages and Debian source
# packages only, into build/web/site: a folder any static host can serve.
#   bash tools/web/build.sh          # packages (as root), wasm libraries once, then the toy
#   bash tools/web/build.sh libs     # only the packages and the cached wasm libraries
# Environment: ROMP_WEB_CACHE (the wasm libraries, kept between runs; default build/web-cache),
# JOBS (parallel jobs; default 6), ROMP_WEB_SCALES (the pictures' scales; default "1.5 2"), ROMP_WEB_PAGE
# (the atlas pages' largest side in pixels; default 2048, which every phone's WebGL takes).
# The pictures are packed by the desktop build's packer (build/release/romp-pack, built first
# when it is not there or not current).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${ROMP_WEB_CACHE:-$ROOT/build/web-cache}
OUT=$ROOT/build/web
JOBS=${JOBS:-6}
PREFIX=$CACHE/prefix
mkdir -p "$CACHE" "$OUT"
T0=$(date +%s%N)
step() { local ms=$(( ($(date +%s%N) - T0) / 1000000 )); printf '[%4d.%d s] %s\n' $((ms / 1000)) $((ms % 1000 / 100)) "$*"; }

# --- Packages. The source lines are derived from the machine's own binary lines.
need=()
for p in emscripten librsvg2-bin cmake ninja-build dpkg-dev bzip2 python3; do
    dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    step "packages: ${need[*]}"
    # A fresh machine has no package lists yet: one update when a package is not known.
    for p in "${need[@]}"; do
        apt-cache show --no-all-versions "$p" >/dev/null 2>&1 || { apt-get update -qq; break; }
    done
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
fi
# emscripten's JS optimiser needs Debian's acorn, which a Node.js that is not Debian's does not
# look for by itself.
export NODE_PATH=/usr/share/nodejs

# --- The wasm libraries: SDL2, SDL2_image, SDL2_mixer, libmpg123, built once. emscripten's own
# ports would download them (and Debian freezes its cache), so they come from Debian's sources.
# The stamp names the way they were built; a cache of another build is made again.
LIBS_STAMP="shared-memory 1, lazy shaders"
if [ "$(cat "$PREFIX/built" 2>/dev/null)" != "$LIBS_STAMP" ]; then
    rm -rf "$PREFIX"
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
        step "deb-src lines"
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/romp-web-src.sources
        apt-get update -q
    fi
    SRC=$CACHE/src
    B=$CACHE/build
    rm -rf "$SRC" "$B"
    mkdir -p "$SRC" "$B"
    step "sources"
    (cd "$SRC" && apt-get source -q libsdl2 libsdl2-image libsdl2-mixer >"$B/sources.log" 2>&1)
    # mpg123's .dsc names a signature file the archive does not serve, so apt-get source stops
    # after downloading and dpkg-source will not unpack: the upstream tarball is all we need.
    (cd "$SRC" && { apt-get source -q --download-only mpg123 >>"$B/sources.log" 2>&1 || true; } && tar xjf mpg123_*.orig.tar.bz2)
    SDL_SRC=$(ls -d "$SRC"/libsdl2-2.*/)
    IMG_SRC=$(ls -d "$SRC"/libsdl2-image-*/)
    MIX_SRC=$(ls -d "$SRC"/libsdl2-mixer-*/)
    MPG_SRC=$(ls -d "$SRC"/mpg123-*/)
    # The toy's workers share memory with it: every library is built for shared memory too.
    common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
            -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-pthread -DCMAKE_CXX_FLAGS=-pthread)
    fail() { tail -30 "$1"; exit 1; }
    patch -d "$SDL_SRC" -p1 <"$ROOT/tools/web/sdl-gles2-lazy-shaders.patch" >"$B/patch.log" 2>&1 || fail "$B/patch.log"

    step "SDL2 (its configure is slow: every check runs emcc)"
    { emcmake cmake -S "$SDL_SRC" -B "$B/sdl2" "${common[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        && cmake --build "$B/sdl2" -j "$JOBS" && cmake --install "$B/sdl2"; } >"$B/sdl2.log" 2>&1 || fail "$B/sdl2.log"

    step "libmpg123 (generic C decoder)"
    cp -a "$MPG_SRC" "$B/mpg123"
    # The tarball's config.sub predates emscripten: 32-bit Linux is the closest target it knows.
    (cd "$B/mpg123" && CFLAGS="-O2 -pthread" emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$PREFIX" --disable-shared \
        --enable-static --with-cpu=generic_fpu --with-audio=dummy --with-default-audio=dummy --disable-modules \
        --disable-network && emmake make -j "$JOBS" src/libmpg123/libmpg123.la) >"$B/mpg123.log" 2>&1 || fail "$B/mpg123.log"
    install -D -m644 "$B/mpg123/src/libmpg123/.libs/libmpg123.a" "$PREFIX/lib/libmpg123.a"
    install -D -m644 "$B/mpg123/src/libmpg123/mpg123.h" "$PREFIX/include/mpg123.h"
    install -D -m644 "$B/mpg123/src/libmpg123/fmt123.h" "$PREFIX/include/fmt123.h"

    step "SDL2_image (PNG through stb_image)"
    { emcmake cmake -S "$IMG_SRC" -B "$B/image" "${common[@]}" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
        -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
        -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
        -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF \
        && cmake --build "$B/image" -j "$JOBS" && cmake --install "$B/image"; } >"$B/image.log" 2>&1 || fail "$B/image.log"

    step "SDL2_mixer (MP3 through libmpg123)"
    { emcmake cmake -S "$MIX_SRC" -B "$B/mixer" "${common[@]}" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
        -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=OFF -DSDL2MIXER_MP3_MPG123=ON \
        -DSDL2MIXER_MP3_MPG123_SHARED=OFF -DMPG123_LIBRARY="$PREFIX/lib/libmpg123.a" -DMPG123_INCLUDE_PATH="$PREFIX/include" \
        && cmake --build "$B/mixer" -j "$JOBS" && cmake --install "$B/mixer"; } >"$B/mixer.log" 2>&1 || fail "$B/mixer.log"
    echo "$LIBS_STAMP" > "$PREFIX/built"
else
    step "wasm libraries cached in $PREFIX"
fi
[ "${1:-}" = libs ] && { step "libraries ready"; exit 0; }

# --- The assets: the pictures packed into a few atlas pages at each scale by romp-pack, a
# program of the desktop build (librsvg cannot run in the page), sounds as they are. The page
# fetches the pages of the one scale that suits its screen.
SCALES=${ROMP_WEB_SCALES:-1.5 2}
RELEASE=$ROOT/build/release
if [ ! -f "$RELEASE/build.ninja" ]; then
    step "the packer's build (the desktop's packages, then build/release)"
    bash "$ROOT/tools/setup.sh"
    (cd "$ROOT" && cmake --preset release >"$OUT/pack-configure.log") || { tail -30 "$OUT/pack-configure.log"; exit 1; }
fi
cmake --build "$RELEASE" -j "$JOBS" --target romp-pack >"$OUT/pack-build.log" 2>&1 || { tail -30 "$OUT/pack-build.log"; exit 1; }
# What the Python packer of earlier builds left.
rm -rf "$OUT"/raster-* "$OUT"/assets-*
step "atlas pages at $SCALES"
# The highest deflate level, slower than the desktop's: the page's pictures travel over a
# phone's link, the logo's first (a tenth smaller than at the packer's default level, for ten
# times its work).
"$RELEASE/romp-pack" "$ROOT/assets" "$OUT/atlas" $SCALES --page "${ROMP_WEB_PAGE:-2048}" --level 12
sets=()
for SCALE in $SCALES; do sets+=("$SCALE=$OUT/atlas/$(printf '%g' "$SCALE")x"); done
# The libraries go into the data file loaded before the toy starts; the rest the page fetches
# afterwards, screen by screen (assets.json), the logo's pages first.
python3 "$ROOT/tools/web/asset_sets.py" "$OUT/start" "$OUT/later/assets" "$ROOT/assets" "${sets[@]}"
LISTING=$(cd "$OUT/start" && find . -type f -printf '%P %s %T@\n' | sort | md5sum)
[ "$LISTING" = "$(cat "$OUT/assets.listing" 2>/dev/null)" ] || rm -f "$OUT/obj/romp.js"
# Header-only libraries come from the machine's packages (their headers are the same for wasm).
mkdir -p "$CACHE/include"
[ -d "$CACHE/include/nlohmann" ] || cp -r /usr/include/nlohmann "$CACHE/include/"

# --- The toy: the same sources, through CMake so that a rebuild compiles only what changed.
step "toy: em++"
if [ ! -f "$OUT/obj/build.ninja" ] || ! grep -q "^ROMP_WEB_ASSETS:UNINITIALIZED=$OUT/start\$" "$OUT/obj/CMakeCache.txt" \
    || ! grep -q "^ROMP_WEB_PREFIX:PATH=$PREFIX\$" "$OUT/obj/CMakeCache.txt"; then
    emcmake cmake -S "$ROOT/app/web" -B "$OUT/obj" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DROMP_WEB_PREFIX="$PREFIX" -DROMP_WEB_INCLUDE="$CACHE/include" -DROMP_WEB_ASSETS="$OUT/start" >"$OUT/configure.log" 2>&1 \
        || { tail -30 "$OUT/configure.log"; exit 1; }
fi
cmake --build "$OUT/obj" -j "$JOBS"
echo "$LISTING" > "$OUT/assets.listing"
# Made afresh, so that it holds the page's files and nothing an earlier build left.
SITE=$OUT/site
rm -rf "$SITE"
mkdir -p "$SITE"
cp "$OUT/obj/romp.js" "$OUT/obj/romp.wasm" "$OUT/obj/romp.data" "$OUT/obj/romp.worker.js" "$SITE/"
cp -r "$OUT/later/assets" "$OUT/later/assets.json" "$SITE/"
cp "$ROOT/app/web/index.html" "$ROOT/app/web/manifest.webmanifest" "$SITE/"
# The home-screen icons: the desktop's, at the sizes an installed page asks for.
cp "$ROOT/assets/icon/romp.svg" "$SITE/icon.svg"
for n in 192 512; do rsvg-convert -w $n -h $n "$ROOT/assets/icon/romp.svg" -o "$SITE/icon-$n.png"; done
# The service worker names this build (a hash of every file it keeps) and lists the files.
python3 "$ROOT/tools/web/service_worker.py" "$SITE" "$ROOT/app/web/sw.js"
# Every file also gzipped beside itself, for a host that serves precompressed files (serve.py
# does): the download shrinks from about 14 MB to about 9.
find "$SITE" -type f ! -name '*.gz' ! -name '*.png' ! -name '*.mp3' -exec gzip -9 -n -k -f {} +
step "done: $SITE ($(du -sh "$SITE" | cut -f1)); serve it with: python3 tools/web/serve.py"
