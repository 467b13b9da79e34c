#!/usr/bin/env python3
"""Runs the toy headless against a loopback web site until its banner has been fetched, then
sends it a signal: HUP, QUIT, USR1 and TERM end it as a
request to leave (status 0, the temporary folder removed, no sanitizer report); PIPE changes
nothing (it plays on, and leaves on the TERM that follows).

usage: check_signals.py ROMP
"""
import http.server
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from loopback_site import redirect_probe, send_png  # noqa: E402

ARRIVAL_LIMIT = 90  # seconds for start-up and the banner, far beyond a normal one under ASan
EXIT_LIMIT = 10     # seconds to leave after the request
SANITIZER = re.compile(r"Sanitizer|runtime error:")


def png(w, h, rgba):
    """A one-colour RGBA PNG."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes(rgba) * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


BANNER = png(240, 80, (250, 180, 40, 255))


class Site(http.server.BaseHTTPRequestHandler):
    """The probe answers with a redirect (the network is up); every other page is the banner.
    Each run has a site of its own, whose `served` is set once the banner has gone out."""
    served = None

    def do_GET(self):
        if self.path == "/probe":
            redirect_probe(self)
            return
        send_png(self, BANNER)
        self.served.set()

    def log_message(self, *args):
        pass


def case(romp, sig, results):
    tmp = tempfile.mkdtemp(prefix="romp-signals-")
    name = signal.Signals(sig).name
    served = threading.Event()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), type("RunSite", (Site,), {"served": served}))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    try:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy", TMPDIR=tmp,
                   ROMP_SITE_HOST="http://127.0.0.1:%d" % port, ROMP_PROBE_URL="http://127.0.0.1:%d/probe" % port,
                   # Mesa keeps allocations until exit, which the sanitizer build would report as leaks.
                   ASAN_OPTIONS="detect_leaks=0")
        out = tempfile.TemporaryFile(dir=tmp)
        p = subprocess.Popen([romp], env=env, cwd=tmp, stdout=out, stderr=subprocess.STDOUT,
                             stdin=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + ARRIVAL_LIMIT
            while not served.is_set() and p.poll() is None and time.monotonic() < deadline:
                time.sleep(0.1)
            time.sleep(1)  # for the banner to reach the toy and be shown
            if p.poll() is not None:
                raise AssertionError("left before the banner came (status %d)" % p.returncode)
            if not served.is_set():
                raise AssertionError("no banner in %d s" % ARRIVAL_LIMIT)
            p.send_signal(sig)
            if sig == signal.SIGPIPE:
                time.sleep(1)
                if p.poll() is not None:
                    raise AssertionError("PIPE ended it (status %d)" % p.returncode)
                p.send_signal(signal.SIGTERM)
            try:
                status = p.wait(EXIT_LIMIT)
            except subprocess.TimeoutExpired:
                raise AssertionError("still running %d s after the request" % EXIT_LIMIT)
            out.seek(0)
            text = out.read().decode(errors="replace")
            left = os.listdir(tmp)  # the toy's own run folder: nothing of it may stay
            if status != 0:
                raise AssertionError("status %d:\n%s" % (status, text))
            if left:
                raise AssertionError("left %s behind in its temporary folder" % left[0])
            if SANITIZER.search(text):
                raise AssertionError("sanitizer report:\n" + text)
            results[name] = None
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
    except (AssertionError, OSError) as e:
        results[name] = str(e)
    finally:
        server.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    romp = os.path.abspath(sys.argv[1])
    results = {}
    signals = [signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGPIPE, signal.SIGTERM]
    # Side by side: each run waits mostly for its start-up and the banner.
    runs = [threading.Thread(target=case, args=(romp, s, results)) for s in signals]
    for t in runs:
        t.start()
    for t in runs:
        t.join()
    failed = {k: v for k, v in results.items() if v}
    for k in sorted(results):
        print("signals: %s: %s" % (k, results[k] or "ok"))
    if failed or len(results) != len(signals):
        sys.exit("signals: %d of %d failed" % (len(failed) + len(signals) - len(results), len(signals)))


if __name__ == "__main__":
    main()
