#!/usr/bin/env python3
"""Feeds every kind of bad file to the real toy and shows that it never crashes or hangs.

    tools/bad_input/run.py [BUILD_DIR] [--jobs N]

BUILD_DIR holds romp and romp-sim (default build/asan: AddressSanitizer and UBSan, with
float-cast-overflow and float-divide-by-zero). Without a display the script runs itself under
xvfb-run. Each case runs the toy on a scratch copy of its files with one kind of damage:

- main libraries (romp --library, and romp-sim): cycles of symbols, impossible picture
  sizes, out-of-range numbers, no root symbol, a picture file outside the folder, a FIFO, a
  device, a folder or a huge file in place of the library, broken JSON. Each must be refused
  with one line naming the file (romp: status 1, romp-sim: status 2);
- numbers the format allows but no artwork has (1e300 in every key, origin and path point):
  the toy plays on;
- picture files (romp, then romp-sim touching the title screen all over): a FIFO, a device,
  a folder, garbage, an empty or huge file. The toy plays on (status 0), the picture empty;
- sound files (romp): info frames that overstate the length, a FIFO, a device, a folder,
  garbage, a cut file, a huge file. The toy plays on (status 0) without the memory the
  headers claim (the peak is printed);
- the quit dialog's resource (romp-sim, pressing Back): cycles, no root, a FIFO, a device, a
  huge file, broken JSON. The dialog stays unshown and the next Back leaves;
- hostile files made by hostile.py: PNG decompression bombs as the banner (from a site on the
  loopback interface) and as a library's picture, MP3 files of hours at the lowest bitrate in
  place of a sound the logo plays, and SVG pictures that crash or stall a rasteriser in place of
  the logo's and the title's. The toy plays on within a bounded memory, says in one line which
  limit each picture is over, and leaves when asked;
- termination: SIGTERM during start-up and while playing ends the toy within two seconds.

Every run must end by itself within its time limit (a hang fails) without a sanitizer
report. Prints one line per case and exits with 1 if any failed.
"""
import argparse
import concurrent.futures
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback_site import redirect_probe, send_png  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
ASSETS = REPO / "assets"
TIME_LIMIT = 120  # seconds per run: far beyond any normal one under the sanitizers
# How much more memory than the toy's own files (their first 90 frames) a run with a hostile file
# may take, in MB: the title screen adds about 130 under the sanitizers; a decoded bomb or a
# sound of hours, gigabytes.
HOSTILE_EXTRA_MB = 300
# The title screen touched all over, in a grid, a frame between touches.
TOUCHES = "until root.currentLabel = Title max 300\n" + "".join(
    f"tap {x} {y}\ntick\n" for y in range(24, 768, 48) for x in range(32, 1024, 64)) + "wait 3\n"
SANITIZER = re.compile(r"Sanitizer|runtime error:|terminate called")


class Run:
    def __init__(self, args, cwd=None, stdin=None, signal_after=None, env=None):
        self.args, self.cwd, self.stdin, self.signal_after = args, cwd, stdin, signal_after
        self.env = env or {}


def run(r):
    """Runs one command; returns (status or 'hang', combined output, seconds, peak RSS in MB)."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy",
               # X11, Mesa and D-Bus keep allocations until exit; every other check stays on.
               ASAN_OPTIONS="detect_leaks=0", UBSAN_OPTIONS="print_stacktrace=1", **r.env)
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        p = subprocess.Popen([str(x) for x in r.args], cwd=r.cwd, env=env, stdout=out, stderr=subprocess.STDOUT,
                             stdin=subprocess.PIPE if r.stdin is not None else subprocess.DEVNULL)
        if r.stdin is not None:
            p.stdin.write(r.stdin.encode())
            p.stdin.close()
        hung = []
        timer = threading.Timer(TIME_LIMIT, lambda: (hung.append(True), p.kill()))
        timer.start()
        if r.signal_after is not None:
            time.sleep(r.signal_after)
            start = time.monotonic()
            p.send_signal(signal.SIGTERM)
        # wait4, not wait: the child's own peak memory comes with it.
        _, st, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(st)
        seconds = time.monotonic() - start
        timer.cancel()
        out.seek(0)
        text = out.read().decode(errors="replace")
    return ("hang" if hung else p.returncode), text, seconds, usage.ru_maxrss // 1024


# ---------------------------------------------------------------- scratch copies

def link_tree(src, dst, skip=()):
    """dst mirrors src with one symlink per entry, except the names in skip."""
    dst.mkdir(parents=True, exist_ok=True)
    for e in src.iterdir():
        if e.name not in skip:
            (dst / e.name).symlink_to(e)


def app_copy(scratch, name, build):
    """A folder with the toy's executables and a mirror of its files, to damage one of them."""
    d = scratch / name
    d.mkdir()
    for exe in ("romp", "romp-sim"):
        try:
            os.link(build / exe, d / exe)
        except OSError:
            shutil.copy2(build / exe, d / exe)
    return d


def damage(path, how):
    """Replaces the file at path by one kind of bad file."""
    if path.is_symlink() or path.is_file():
        path.unlink()
    elif path.is_dir():
        shutil.rmtree(path)
    if how == "fifo":
        os.mkfifo(path)
    elif how == "device":
        path.symlink_to("/dev/zero")
    elif how == "folder":
        path.mkdir()
    elif how == "empty":
        path.write_bytes(b"")
    elif how == "garbage":
        path.write_bytes(os.urandom(5000))
    elif how == "huge":
        with open(path, "wb") as f:
            f.truncate(200 << 20)  # sparse: larger than any limit, no disk used
    else:
        path.write_bytes(how)


def lying_mp3(src, frames=0xFFFFFFF0):
    """The MP3 at src with its info frame's frame count replaced."""
    b = bytearray(src.read_bytes())
    tag = b.find(b"Info")
    if tag < 0:
        tag = b.find(b"Xing")
    if tag < 0 or not b[tag + 7] & 1:
        return bytes(b)
    b[tag + 8:tag + 12] = frames.to_bytes(4, "big")
    return bytes(b)


# ---------------------------------------------------------------- a hostile site

class Site:
    """A web site on 127.0.0.1: /probe answers with a redirect (the network is up), and
    /<case>/mirouapps/images/<banner>.png with that case's file. Counts the banners sent."""

    def __init__(self):
        self.banners, self.sent = {}, {}
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path == "/probe":
                    redirect_probe(self)
                    return
                case = self.path.split("/")[1]
                file = site.banners.get(case)
                if file is None or "/mirouapps/images/" not in self.path:
                    self.send_response(404)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                site.sent[case] = site.sent.get(case, 0) + 1
                body = Path(file).read_bytes()
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                try:
                    self.wfile.write(body)
                except OSError:
                    pass  # the toy stopped reading: what it does with too much

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def env(self, case, file):
        """The toy's settings for a site whose banner is `file`."""
        self.banners[case] = file
        base = "http://127.0.0.1:%d" % self.server.server_port
        return {"ROMP_PROBE_URL": base + "/probe", "ROMP_SITE_HOST": base + "/" + case}


# ---------------------------------------------------------------- bad libraries

def bad_libraries(lib):
    """(name, text) of libraries the toy must refuse, made from its own."""
    root = lib["root"]
    placed = next(l["symbol"] for l in lib["symbols"][root]["layers"] if "symbol" in l)
    pic = next(iter(lib["pictures"]))

    def mutated(fn):
        d = json.loads(json.dumps(lib))
        fn(d)
        return json.dumps(d)

    def add_layer(sym, target):
        return lambda d: d["symbols"][sym]["layers"].append({"instance": "again", "symbol": target})

    def set_in(path, value):
        def fn(d):
            o = d
            for k in path[:-1]:
                o = o[k]
            o[path[-1]] = value
        return fn

    text = json.dumps(lib)
    return [
        ("a symbol placing itself", mutated(add_layer(root, root))),
        ("a cycle through others", mutated(add_layer(placed, root))),
        ("a picture 0 wide", mutated(set_in(["pictures", pic, "width"], 0))),
        ("a picture 1e300 high", mutated(set_in(["pictures", pic, "height"], 1e300))),
        ("a picture 1e-300 wide", mutated(set_in(["pictures", pic, "width"], 1e-300))),
        ("a picture -5 wide", mutated(set_in(["pictures", pic, "width"], -5))),
        ("no root symbol", mutated(lambda d: d.pop("root"))),
        ("frames of 1e300", mutated(set_in(["symbols", placed, "frames"], 1e300))),
        ("a colour of -1", mutated(set_in(["stage", "color"], -1))),
        ("a colour of 1e20", mutated(set_in(["stage", "color"], 1e20))),
        ("a stage 1e300 wide", mutated(set_in(["stage", "width"], 1e300))),
        ("an fps of 0", mutated(set_in(["stage", "fps"], 0))),
        ("a picture file ../../x.svg", mutated(set_in(["pictures", pic, "file"], "../../x.svg"))),
        ("cut in the middle", text[: len(text) // 2]),
        ("not JSON", "\x00\xff garbage"),
    ]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build", nargs="?", default=str(REPO / "build/asan"))
    ap.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    ap.add_argument("--only", default="", help="runs only the cases whose group or name holds this (and the baseline)")
    a = ap.parse_args()
    build = Path(a.build).resolve()
    for exe in ("romp", "romp-sim"):
        if not (build / exe).exists():
            sys.exit(f"no {build / exe}: build it first (cmake --build --preset asan)")
    if not os.environ.get("DISPLAY"):
        xvfb = shutil.which("xvfb-run")
        if not xvfb:
            sys.exit("no display and no xvfb-run")
        os.execv(xvfb, [xvfb, "-a", "-s", "-screen 0 1280x960x24", sys.executable, *sys.argv])

    scratch = Path(tempfile.mkdtemp(prefix="romp-bad-input-"))
    cases = []  # (group, name, Run, check)

    def refused(status_wanted, file):
        def check(status, out):
            lines = out.strip().splitlines()
            if status != status_wanted:
                return f"status {status}, expected {status_wanted}"
            if len(lines) != 1 or str(file) not in lines[0]:
                return "not one line naming the file"
            return None
        return check

    def plays(status, out):
        return None if status == 0 else f"status {status}"

    def ran_to_end(status, out):
        return None if status == 0 and not out.strip() else f"status {status}"

    def leaves_at_end(status, out):
        if status != 0:
            return f"status {status}"
        return None if out.rstrip().endswith("exit") else "the toy did not leave at the end"

    try:
        lib = json.loads((ASSETS / "library.json").read_text())

        # Main libraries, beside a mirror of the pictures so that only the damage differs.
        libs = scratch / "libraries"
        libs.mkdir()
        (libs / "pictures").symlink_to(ASSETS / "pictures")
        bad = [(n, t) for n, t in bad_libraries(lib)]
        for i, (name, text) in enumerate(bad):
            f = libs / f"bad{i}.json"
            f.write_text(text)
            bad[i] = (name, f)
        for how, name in (("fifo", "a FIFO"), ("device", "a device"), ("folder", "a folder"),
                          ("huge", "a 200 MB file")):
            f = libs / f"{how}.json"
            damage(f, how)
            bad.append((f"{name} as the library", f))
        for name, f in bad:
            cases.append(("library", name + " (romp)", Run([build / "romp", "--library", f, "--frames", "30"]),
                          refused(1, f)))
            cases.append(("library", name + " (romp-sim)",
                          Run([build / "romp-sim", "--library", f, "-"], stdin="tick\n"), refused(2, f)))

        # Numbers the format allows but no artwork has: every key, origin and path point at
        # 1e300. The toy plays on (nothing to see), touched all over and drawn.
        huge = json.loads(json.dumps(lib))
        for sym in huge["symbols"].values():
            for layer in sym.get("layers", []):
                for key in layer.get("keys", []):
                    for field in ("x", "y", "rotation", "scaleX", "scaleY", "alpha", "z", "rotationX",
                                  "rotationY", "along"):
                        key[field] = 1e300
        for p in huge["pictures"].values():
            p["originX"] = p["originY"] = -1e300
        for p in huge.get("paths", {}).values():
            p["points"] = [[1e300, -1e300] for _ in p["points"]]
        (libs / "huge_numbers.json").write_text(json.dumps(huge))
        cases.append(("numbers", "every key, origin and path point at 1e300 (romp)",
                      Run([build / "romp", "--library", libs / "huge_numbers.json", "--frames", "120"]), plays))
        cases.append(("numbers", "... touched all over and drawn (romp-sim)",
                      Run([build / "romp-sim", "--library", libs / "huge_numbers.json", "-"],
                          stdin=TOUCHES + f"shot {scratch / 'huge_numbers.png'}\n"), ran_to_end))

        # Picture files: the logo's and the title's, the first ones shown and touched.
        pics = scratch / "pictures"
        link_tree(ASSETS, pics, skip={"pictures"})
        link_tree(ASSETS / "pictures", pics / "pictures")
        ruins = ["fifo", "device", "folder", "garbage", "empty", "huge"]
        victims = sorted(p["file"] for k, p in lib["pictures"].items() if k.startswith(("logo_", "title_")))
        for i, file in enumerate(victims):
            damage(pics / file, ruins[i % len(ruins)])
        cases.append(("pictures", "logo and title pictures broken six ways (romp)",
                      Run([build / "romp", "--library", pics / "library.json", "--frames", "120"]), plays))
        cases.append(("pictures", "... touched all over the title (romp-sim)",
                      Run([build / "romp-sim", "--library", pics / "library.json", "-"], stdin=TOUCHES),
                      ran_to_end))

        # The toy's own files, for comparison (its memory above all).
        baseline_peak = [0]

        def baseline(status, out, peak):
            baseline_peak[0] = peak
            return plays(status, out)
        cases.append(("baseline", "the toy's own files", Run([build / "romp", "--frames", "90"]), baseline))

        # Hostile files, made by hostile.py. A bomb decoded would take gigabytes: the toy stays
        # near its own files' peak.
        def plays_within(then=None):
            def check(status, out, peak):
                if status != 0:
                    return f"status {status}"
                if peak > baseline_peak[0] + HOSTILE_EXTRA_MB:
                    return f"peak {peak} MB, over the toy's own {baseline_peak[0]} MB and {HOSTILE_EXTRA_MB} MB"
                return then(out) if then else None
            return check

        made = scratch / "hostile"
        made.mkdir()
        subprocess.run([sys.executable, str(Path(__file__).with_name("hostile.py")), str(made)], check=True)
        hostile = json.loads((made / "hostile.json").read_text())
        site = Site()
        for case, name in (("rgba", "a 30000 x 30000 RGBA PNG of 3.5 MB"), ("bits", "a 65535 x 65535 1-bit PNG"),
                           ("grey", "a 30000 x 30000 grey PNG")):
            body = hostile["banners"][case]
            def asked(out, case=case):
                return None if site.sent.get(case) else "the banner was never asked for"
            # The banner comes a few seconds after the title: the logo lasts about three.
            cases.append(("banner", name + " as the banner (romp)",
                          Run([build / "romp", "--frames", "250"], env=site.env(case, body)),
                          plays_within(asked)))

        # A PNG bomb as one of the library's own pictures.
        bombs = scratch / "png_bomb"
        link_tree(ASSETS, bombs, skip={"library.json"})
        bomb_lib = json.loads(json.dumps(lib))
        first = sorted(k for k in bomb_lib["pictures"] if k.startswith("logo_"))[0]
        bomb_lib["pictures"][first]["file"] = "png_bomb.png"
        (bombs / "png_bomb.png").symlink_to(hostile["picture_bomb"])
        (bombs / "library.json").write_text(json.dumps(bomb_lib))
        cases.append(("pictures", "a 20000 x 20000 PNG as the logo's picture (romp)",
                      Run([build / "romp", "--library", bombs / "library.json", "--frames", "90"]),
                      plays_within()))

        # MP3 files of hours in place of the sound the logo plays (at about 1.7 s).
        for size, name in ((3 << 20, "3 MB"), (8 << 20, "8 MB")):
            d = app_copy(scratch, f"long_mp3_{size}", build)
            link_tree(ASSETS, d / "assets", skip={"son"})
            link_tree(ASSETS / "son", d / "assets/son", skip={"wood"})
            link_tree(ASSETS / "son/wood", d / "assets/son/wood", skip={"Panneau_A.mp3"})
            shutil.copy(hostile["mp3"][str(size)], d / "assets/son/wood/Panneau_A.mp3")
            cases.append(("sounds", f"{name} of 8 kbit/s frames as the logo's sound (romp)",
                          Run([d / "romp", "--frames", "150"]), plays_within()))

        # SVG pictures that crash or stall a rasteriser, in place of the logo's and the title's.
        svgs = scratch / "svgs"
        link_tree(ASSETS, svgs, skip={"pictures"})
        link_tree(ASSETS / "pictures", svgs / "pictures")
        shown = sorted(p["file"] for k, p in lib["pictures"].items() if k.startswith(("logo_", "title_")))
        refused = {}
        for (name, made_file, limit), file in zip(hostile["svgs"], shown):
            damage(svgs / file, Path(made_file).read_bytes())
            refused[str(svgs / file)] = name

        def each_told(out):
            told = [line for line in out.splitlines() if " is not drawn: " in line]
            missing = [n for f, n in refused.items() if not any(f in line for line in told)]
            if missing:
                return "no line for " + ", ".join(missing)
            if len(told) != len(refused):
                return f"{len(told)} lines for {len(refused)} pictures"
            return None
        cases.append(("pictures", f"{len(refused)} SVG pictures over the loader's limits, one kind each (romp)",
                      Run([build / "romp", "--library", svgs / "library.json", "--frames", "400"]),
                      plays_within(each_told)))
        def told_once_if_at_all(out):
            # romp-sim rasterises only what it touches or shoots.
            lines = out.strip().splitlines()
            if not all(" is not drawn: " in line for line in lines) or len(set(lines)) != len(lines):
                return "other output, or a picture told twice"
            return None
        cases.append(("pictures", "... touched all over the title (romp-sim)",
                      Run([build / "romp-sim", "--library", svgs / "library.json", "-"], stdin=TOUCHES),
                      plays_within(told_once_if_at_all)))

        # Sound files: the toy reads them next to its executable.
        son_cases = {
            "info frames that claim 2^32 frames (every sound)": None,
            "a FIFO, a device, a folder, garbage, a cut file and a huge file": "mixed",
        }
        for i, (name, kind) in enumerate(son_cases.items()):
            d = app_copy(scratch, f"sounds{i}", build)
            link_tree(ASSETS, d / "assets", skip={"son"})
            shutil.copytree(ASSETS / "son", d / "assets/son")
            mp3s = sorted((d / "assets/son").rglob("*.mp3"))
            if kind is None:
                for f in mp3s:
                    f.write_bytes(lying_mp3(f))
            else:
                for f, how in zip(mp3s[::29], ["fifo", "device", "folder", "garbage", b"\xff\xfb\x90", "huge"]):
                    damage(f, how)
            cases.append(("sounds", name, Run([d / "romp", "--frames", "90"]), plays))
            if i == 1:
                cases.append(("termination", "SIGTERM during start-up, with broken sounds",
                              Run([d / "romp"], signal_after=0.3), None))
                cases.append(("termination", "SIGTERM while playing, with broken sounds",
                              Run([d / "romp"], signal_after=8), None))

        # The quit dialog's resource, read when Back is pressed.
        quit = json.loads((ASSETS / "quit-50fps.json").read_text())
        qroot = quit["root"]
        qplaced = next(l["symbol"] for l in quit["symbols"][qroot]["layers"] if "symbol" in l)
        q_self = json.loads(json.dumps(quit))
        q_self["symbols"][qroot]["layers"].append({"instance": "again", "symbol": qroot})
        q_through = json.loads(json.dumps(quit))
        q_through["symbols"][qplaced].setdefault("layers", []).append({"instance": "again", "symbol": qroot})
        q_rootless = json.loads(json.dumps(quit))
        q_rootless.pop("root")
        quits = [("a symbol placing itself", json.dumps(q_self).encode()),
                 ("a cycle through others", json.dumps(q_through).encode()),
                 ("no root symbol", json.dumps(q_rootless).encode()),
                 ("cut in the middle", json.dumps(quit).encode()[:3000]),
                 ("a FIFO", "fifo"), ("a device", "device"), ("a folder", "folder"), ("a 200 MB file", "huge")]
        back = ("until root.currentLabel = Title max 300\nkey back\ntick 3\n"
                "until //quit.currentFrame = null max 0\nexpect stage.numChildren = 2\nkey back\n")
        for i, (name, how) in enumerate(quits):
            d = scratch / f"quit{i}"
            link_tree(ASSETS, d)
            damage(d / "quit-50fps.json", how)
            cases.append(("quit dialog", name + " (romp-sim, Back twice)",
                          Run([build / "romp-sim", "--library", d / "library.json", "-"], stdin=back), leaves_at_end))

        cases = [c for c in cases if c[0] == "baseline" or a.only in f"{c[0]}: {c[1]}"]
        failed = 0
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            results = pool.map(lambda c: run(c[2]), cases)
            for (group, name, r, check), (status, out, seconds, peak) in zip(cases, results):
                if status == "hang":
                    problem = f"no end after {TIME_LIMIT} s"
                elif SANITIZER.search(out):
                    problem = "sanitizer report:\n" + out
                elif check is None:  # termination: ended promptly, whatever the status
                    problem = None if seconds < 2 else f"took {seconds:.1f} s to end"
                elif check.__code__.co_argcount == 3:  # a check of the peak too
                    problem = check(status, out, peak)
                else:
                    problem = check(status, out)
                failed += problem is not None
                last = out.strip().splitlines()[-1] if out.strip() else ""
                print(f"{'FAIL' if problem else 'ok  '} {group}: {name}: status {status}, {seconds:.1f} s, {peak} MB"
                      + (f" [{last[:120]}]" if last and check is not plays else "")
                      + (f": {problem}" if problem else ""), flush=True)
        print(f"{len(cases) - failed} of {len(cases)} cases ok")
        return 1 if failed else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
