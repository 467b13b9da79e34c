"""A stand-in for the maker's site and the connectivity probe on the loopback interface, for
tools/memory_bench/gate.sh: /probe answers with a redirect, every other path with a PNG banner
of about the asked size (noise, so that it does not compress), made on the spot.

    python3 gate_site.py PORT_FILE MEGABYTES [SIDE]

Writes the port it listens on to PORT_FILE, then serves until killed. SIDE (default 1024)
is the banner's width and height in pixels, its noise filling about MEGABYTES."""
import http.server
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from loopback_site import redirect_probe, send_png  # noqa: E402


def png(side, megabytes):
    rnd = random.Random(1)
    noisy_rows = max(1, min(side, int(megabytes * 1024 * 1024 / (side * 4))))
    noise = rnd.randbytes(side * 4 * noisy_rows)
    flat = bytes([240, 180, 60, 255]) * side
    raw = b"".join(b"\0" + (noise[y * side * 4:(y + 1) * side * 4] if y < noisy_rows else flat) for y in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    port_file, megabytes = sys.argv[1], float(sys.argv[2])
    side = int(sys.argv[3]) if len(sys.argv) > 3 else 1024
    body = png(side, megabytes)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            if self.path == "/probe":
                redirect_probe(self, "/elsewhere")
                return
            send_png(self, body)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file + ".tmp", "w") as fh:
        fh.write("%d %d\n" % (server.server_port, len(body)))
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
