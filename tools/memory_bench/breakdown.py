#!/usr/bin/env python3
"""Where the toy's resident memory goes, beside a bare SDL window: both run at one window size
(the toy touring every scene once), their /proc/PID/smaps read every 50 ms, and the resident
kilobytes of each mapping at the toy's highest point (and as the tour reaches the title) are
summed by what they are (the heaps, the rasteriser's libraries, the network's, the GL driver's,
the binary) and printed, the toy's less the bare window's.

    tools/memory_bench/breakdown.py [BUILD_DIR] [WxH]   (default: build/release 1024x768)

Without a display it runs itself under xvfb-run, as the memory bench does; ROMP_ATLAS_DIR is
passed on (the atlas path). The heaps' own consumers are heaptrack's to tell:
heaptrack BUILD_DIR/romp --size WxH --tour 1, then heaptrack_print --print-peaks 1.
"""
import collections
import os
import subprocess
import sys
import threading
import time

# Libraries by what loads them, matched on the start of the file name.
GROUPS = {
    "rasteriser (librsvg, cairo, GLib)": ["librsvg", "libcairo", "libpixman", "libxml2", "libgio", "libglib",
                                          "libgobject", "libgdk_pixbuf", "libpango", "libharfbuzz", "libfreetype",
                                          "libfontconfig", "libgmodule", "libfribidi", "libthai", "libdatrie",
                                          "libmount", "libblkid", "libselinux", "libpcre2", "libjpeg", "libgraphite2",
                                          "libxcb-render", "libxcb-shm", "libXrender", "libpng"],
    "network (libcurl, TLS)": ["libcurl", "libcrypto", "libssl", "libgnutls", "libp11", "libkrb5", "libk5crypto",
                               "libnettle", "libhogweed", "libgmp", "libssh2", "libunistring", "libldap", "liblber",
                               "libgssapi", "libnghttp2", "librtmp", "libtasn1", "libsasl2", "libresolv", "libidn2",
                               "libpsl", "libbrotli", "libkeyutils", "libcom_err"],
    "GL driver (llvmpipe)": ["libLLVM", "swrast", "libglapi", "libGL", "libdrm", "libz3", "libgbm", "libedit", "libelf",
                             "libsensors", "libxshmfence"],
}


def group(name):
    for g, prefixes in GROUPS.items():
        if any(name.startswith(p) for p in prefixes):
            return g
    return name


def resident(pid):
    """Resident KB by group, or None once the process is gone."""
    try:
        with open("/proc/%d/smaps" % pid) as f:
            text = f.read()
    except OSError:
        return None
    out = collections.Counter()
    name = None
    for line in text.splitlines():
        parts = line.split()
        if parts and "-" in parts[0] and ":" not in parts[0]:
            name = parts[5] if len(parts) > 5 else "[anon]"
            name = group(os.path.basename(name)) if name.startswith("/") else name
        elif parts and parts[0] == "Rss:":
            out[name] += int(parts[1])
    return out


def sample(cmd):
    """The highest reading of `cmd` and the one as its tour reaches the title (or None)."""
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    marks = {}

    def read_stderr():
        for line in p.stderr:
            if "title reached" in line and "title" not in marks:
                marks["title"] = resident(p.pid)

    t = threading.Thread(target=read_stderr, daemon=True)
    t.start()
    best = None
    while p.poll() is None:
        r = resident(p.pid)
        if r and (best is None or sum(r.values()) > sum(best.values())):
            best = r
        time.sleep(0.05)
    t.join(1)
    return best or collections.Counter(), marks.get("title")


def show(label, toy, bare):
    total = sum(toy.values()) - sum(bare.values())
    print("%s: %.1f MB, %+.1f MB over the bare window" % (label, sum(toy.values()) / 1024, total / 1024))
    rows = sorted(set(toy) | set(bare), key=lambda k: bare[k] - toy[k])
    for k in rows:
        d = toy[k] - bare[k]
        if abs(d) >= 256:
            print("  %+7.1f MB  %s" % (d / 1024, k))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    size = sys.argv[2] if len(sys.argv) > 2 else "1024x768"
    if not os.environ.get("DISPLAY") and not os.environ.get("ROMP_BENCH_UNDER_XVFB"):
        env = dict(os.environ, ROMP_BENCH_UNDER_XVFB="1")
        sys.exit(subprocess.call(["xvfb-run", "-a", "-s", "-screen 0 2560x1920x24", sys.executable] + sys.argv, env=env))
    if not os.environ.get("SDL_AUDIODRIVER") and not os.path.exists("/dev/snd/controlC0"):
        os.environ["SDL_AUDIODRIVER"] = "dummy"
    bare, _ = sample([os.path.join(build, "bare_window"), "--size", size, "--seconds", "3"])
    toy, title = sample([os.path.join(build, "romp"), "--size", size, "--tour", "1"])
    print("window %s%s" % (size, ", atlas pages" if os.environ.get("ROMP_ATLAS_DIR") else ""))
    if title:
        show("on reaching the title", title, bare)
    show("at the peak", toy, bare)


if __name__ == "__main__":
    main()
