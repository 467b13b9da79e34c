#!/usr/bin/env python3
"""Installs the build into a temporary DESTDIR and checks the tree: the binary, the libraries,
their pictures as atlas pages at every scale (each index valid, its pages there at the size it
says, every picture the libraries name in it), no SVG picture (while the build says the toy
reads only pages) and every sound, no developer-only file, the desktop entry (validated when
desktop-file-validate is there) and the icons; then runs the installed binary from another
working directory, headless, and checks that its last frame shows the artwork.

usage: check_install.py CMAKE BUILD_DIR SOURCE_DIR BINDIR DATADIR
BINDIR and DATADIR are the absolute install folders the build was configured with.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

FRAMES = 30
SCALES = ("1x", "1.5x", "2x", "3x")


def fail(msg):
    sys.exit("install: " + msg)


def png_pixels(path):
    """(width, height, rows of RGB(A) tuples) of an 8-bit, non-interlaced RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path)
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        fail("%s: only 8-bit RGB(A) non-interlaced shots are read here" % path)
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, [[tuple(r[x * bpp:x * bpp + 3]) for x in range(w)] for r in rows]


def library_files(path):
    with open(path) as f:
        return [p["file"] for p in json.load(f)["pictures"].values()]


def png_size(path):
    """(width, height) from a PNG file's header, or None for another file."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_pages(data, libraries):
    """The atlas pages at every scale: an index each, its pages beside it, every picture in it."""
    pictures = sorted({f for lib in libraries for f in library_files(os.path.join(data, lib))})
    for scale in SCALES:
        folder = os.path.join(data, "atlas", scale)
        try:
            with open(os.path.join(folder, "index.json")) as f:
                index = json.load(f)
        except (OSError, ValueError) as e:
            fail("atlas/%s/index.json not installed or not JSON: %s" % (scale, e))
        if index.get("format") != "romp-atlas/1" or "%gx" % index.get("scale", 0) != scale:
            fail("atlas/%s/index.json: not a romp-atlas/1 index of scale %s" % (scale, scale[:-1]))
        for page in index["pages"]:
            path = os.path.join(folder, page["file"])
            if os.path.dirname(page["file"]) or not os.path.isfile(path):
                fail("atlas/%s: page %s not installed beside its index" % (scale, page["file"]))
            if png_size(path) != (page["w"], page["h"]):
                fail("atlas/%s/%s: not a PNG of %d x %d" % (scale, page["file"], page["w"], page["h"]))
        missing = [p for p in pictures if p not in index["pictures"]]
        if missing:
            fail("atlas/%s/index.json lacks pictures the libraries name: %s" % (scale, ", ".join(missing[:5])))
    return len(pictures)


def cached(build, name):
    """Whether the build's cache has the internal switch `name` on."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return any(line.strip() == name + ":INTERNAL=ON" for line in f)


def pages_only(build):
    """Whether the build installs the pictures as pages only (cmake/install.cmake decides)."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return any(line.strip() == "ROMP_INSTALL_PAGES_ONLY:INTERNAL=ON" for line in f)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    cmake, build, source, bindir, datadir = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="romp-install-")
    try:
        root = os.path.join(work, "root")
        env = dict(os.environ, DESTDIR=root)
        r = subprocess.run([cmake, "--install", build], env=env, capture_output=True, text=True)
        if r.returncode != 0:
            fail("cmake --install failed:\n" + r.stdout + r.stderr)
        bin_dir, share = root + bindir, root + datadir
        exe = os.path.join(bin_dir, "romp")
        if not os.access(exe, os.X_OK):
            fail("no executable romp in " + bindir)
        # The assets of this machine's build may not be baked into the binary: it must find
        # its own wherever it is unpacked. (A debug build names its sources, which is fine.)
        with open(exe, "rb") as f:
            blob = f.read()
        for folder in {os.path.realpath(source), os.path.realpath(build), source, build}:
            if os.path.join(folder, "assets").encode() in blob:
                fail("the installed binary names %s" % os.path.join(folder, "assets"))

        data = os.path.join(share, "romp")
        libraries = ("library.json", "quit-50fps.json")
        for lib in libraries:
            if not os.path.isfile(os.path.join(data, lib)):
                fail("%s not installed" % lib)
        packed = check_pages(data, libraries) if cached(build, "ROMP_INSTALL_PAGES") else 0
        svgs = [os.path.relpath(os.path.join(d, n), data) for d, _, files in os.walk(data) for n in files
                if n.endswith(".svg")]
        if pages_only(build):
            if svgs:
                fail("the pictures are installed as pages: no SVG, but %s" % ", ".join(sorted(svgs)[:5]))
        else:
            for lib in libraries:
                missing = [p for p in library_files(os.path.join(data, lib)) if not os.path.isfile(os.path.join(data, p))]
                if missing:
                    fail("%s names files that were not installed: %s" % (lib, ", ".join(missing[:5])))
        sounds = lambda top: sorted(os.path.relpath(os.path.join(d, n), top)
                                    for d, _, files in os.walk(top) for n in files if n.endswith(".mp3"))
        if sounds(os.path.join(data, "son")) != sounds(os.path.join(source, "assets", "son")):
            fail("the installed sounds differ from assets/son")
        for dev in ("contract.json", "README.md"):
            if os.path.exists(os.path.join(data, dev)):
                fail("%s is for the developers and must not be installed" % dev)

        desktop = os.path.join(share, "applications", "romp.desktop")
        if not os.path.isfile(desktop):
            fail("no desktop entry")
        with open(desktop) as f:
            entry = dict(l.strip().split("=", 1) for l in f if "=" in l)
        for k, v in (("Name", "Romp"), ("Exec", "romp"), ("Icon", "romp"), ("Categories", "Game;KidsGame;")):
            if entry.get(k) != v:
                fail("desktop entry: %s=%s, not %s" % (k, entry.get(k), v))
        validate = shutil.which("desktop-file-validate")
        if validate:
            r = subprocess.run([validate, desktop], capture_output=True, text=True)
            if r.returncode != 0 or r.stdout.strip():
                fail("desktop-file-validate:\n" + r.stdout + r.stderr)
        icons = os.path.join(share, "icons", "hicolor")
        for icon in ["scalable/apps/romp.svg"] + ["%dx%d/apps/romp.png" % (n, n) for n in (48, 64, 128, 256)]:
            if not os.path.isfile(os.path.join(icons, icon)):
                fail("icon %s not installed" % icon)

        # From an empty working directory: only the binary's own place can lead to the files.
        run = os.path.join(work, "run")
        os.mkdir(run)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        # Mesa keeps allocations until exit, which the sanitizer build would report as leaks.
        env["ASAN_OPTIONS"] = "detect_leaks=0"

        def shows_artwork(how, extra):
            shot = os.path.join(run, how + ".png")
            r = subprocess.run([exe, "--frames", str(FRAMES), "--shot", shot], cwd=run, env=dict(env, **extra),
                               capture_output=True, text=True, timeout=120)
            if r.returncode != 0 or not os.path.isfile(shot):
                fail("the installed romp (%s) failed (exit %d):\n%s%s" % (how, r.returncode, r.stdout, r.stderr))
            w, h, rows = png_pixels(shot)
            colours = {p for row in rows for p in row}
            # The logo's pictures have the dark brown outline; a frame without artwork is the
            # stage's flat colour.
            dark = sum(1 for row in rows for p in row if max(p) < 90)
            if len(colours) < 50 or dark < 100:
                fail("the installed romp's (%s) frame %d shows no artwork (%d colours, %d outline pixels)" % (
                    how, FRAMES, len(colours), dark))
            return w, h, len(colours)

        w, h, ncolours = shows_artwork("as installed", {})
        # Drawn from the build's atlas pages too, when the install has its SVGs (with pages
        # only, the run above was that).
        if not pages_only(build):
            shows_artwork("from pages", {"ROMP_ATLAS_DIR": os.path.join(build, "atlas")})
        print("install: %s and %s complete (%d pictures in pages at %s, %d SVGs); romp ran from %s: %dx%d shot, %d colours" % (
            bindir, datadir, packed, " ".join(SCALES), len(svgs), run, w, h, ncolours))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
