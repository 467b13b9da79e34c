#!/usr/bin/env python3
"""Serves the web build (build/web/site) on 127.0.0.1 for a local browser.

The page's workers share memory, which browsers allow only to a cross-origin isolated page: every
answer carries the two headers that make it so.
usage: serve.py [--fixtures] [PORT] [FOLDER]

Each file is sent gzipped, with its Content-Encoding, where the build wrote a .gz beside it and
the browser takes gzip.

With --fixtures it also answers, under /fixture/, what the browser test points the gate at (the
page's ?probe= and ?site= parameters): a connectivity probe, a site with a banner picture and a
catalogue page, whose answers the test chooses through /fixture/mode. There the test can also
take the whole site off the network (offline=1: every other request goes unanswered) and ask for
the page without its isolation headers (index.html?isolation=0), and have the service worker come
as from a new build (build=2: its version changed).
"""
import functools
import http.server
import json
import os
import random
import re
import struct
import sys
import threading
import urllib.parse
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def png(width, height, pixel):
    """A PNG of 8-bit RGB rows, each pixel from pixel(x, y) -> bytes of 3, stored uncompressed
    when the pixels are noise (the test's over-large body)."""
    rows = b''.join(b'\0' + b''.join(pixel(x, y) for x in range(width)) for y in range(height))
    chunk = lambda kind, body: struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows, 1)) + chunk(b'IEND', b''))


class Fixtures:
    """The probe and the site the browser test points the gate at. The test sets how they answer
    with /fixture/mode?probe=...&banner=..., and reads how often each was asked from its answer."""
    BANNER = '/fixture/site/mirouapps/images/bannerYardoandroid.png'

    def __init__(self):
        self.lock = threading.Lock()
        self.mode = {'probe': 'redirect', 'banner': 'good', 'offline': '0', 'build': '1'}
        self.hits = {'probe': 0, 'banner': 0}
        self.pictures = {}

    def picture(self, kind):
        if kind not in self.pictures:
            if kind == 'good':  # a 300 x 80 banner in stripes
                body = png(300, 80, lambda x, y: bytes((240, 90 + (x // 20 % 2) * 120, 60)))
            elif kind == 'wide':  # a real picture, wider than the toy takes (4096 pixels)
                body = png(5000, 4, lambda x, y: b'\x20\x80\xf0')
            elif kind == 'heavy':  # a real picture of noise, more bytes than the toy takes (4 MiB)
                noise = random.Random(1).randbytes(3 * 1200 * 1200)
                body = png(1200, 1200, lambda x, y: noise[3 * (y * 1200 + x):3 * (y * 1200 + x) + 3])
            else:  # 'text': not a picture at all
                body = b'not a picture\n'
            self.pictures[kind] = body
        return self.pictures[kind]

    def answer(self, handler, path, query):
        """Answers a /fixture/ request; returns False for an unknown one."""
        if path == '/fixture/mode':
            with self.lock:
                for key in self.mode:
                    if key in query:
                        self.mode[key] = query[key][0]
                body = json.dumps({'mode': self.mode, 'hits': self.hits}).encode()
            return self.send(handler, 200, 'application/json', body)
        if path == '/fixture/probe':
            with self.lock:
                self.hits['probe'] += 1
                mode = self.mode['probe']
            if mode == 'drop':  # no answer at all: the connection closes unanswered
                handler.close_connection = True
                return True
            if mode == 'redirect':
                handler.send_response(302)
                handler.send_header('Location', '/fixture/landing')
                handler.send_header('Content-Length', '0')
                handler.end_headers()
                return True
            return self.send(handler, 200, 'text/plain', b'ok\n')
        if path == self.BANNER:
            with self.lock:
                self.hits['banner'] += 1
                kind = self.mode['banner']
            return self.send(handler, 200, 'image/png' if kind != 'text' else 'text/plain', self.picture(kind))
        if path in ('/fixture/landing', '/fixture/before.html', '/fixture/site/mirouapps/index.html'):
            return self.send(handler, 200, 'text/html', b'<!doctype html><title>fixture</title>' + path.encode())
        return False

    @staticmethod
    def send(handler, status, kind, body):
        handler.send_response(status)
        handler.send_header('Content-Type', kind)
        handler.send_header('Content-Length', str(len(body)))
        handler.end_headers()
        handler.wfile.write(body)
        return True


class Handler(http.server.SimpleHTTPRequestHandler):
    fixtures = None
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.js': 'text/javascript', '.data': 'application/octet-stream',
                      '.webmanifest': 'application/manifest+json'}

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if self.fixtures and url.path != '/fixture/mode' and self.fixtures.mode['offline'] == '1':
            self.close_connection = True  # as with no network: nothing answers
            return
        if self.fixtures and url.path.startswith('/fixture/'):
            if not self.fixtures.answer(self, url.path, urllib.parse.parse_qs(url.query)):
                self.send_error(404)
            return
        if self.fixtures and url.path == '/sw.js' and self.fixtures.mode['build'] != '1':
            # The same worker as a new build writes it: another version, the same files.
            text = open(self.translate_path('/sw.js')).read()
            text = re.sub(r"const VERSION = '([^']*)'", r"const VERSION = '\1-build" + self.fixtures.mode['build'] + "'", text)
            return self.fixtures.send(self, 200, 'text/javascript', text.encode())
        super().do_GET()

    def send_head(self):
        """A file's .gz beside it when the browser takes gzip, with the file's own type."""
        path = self.translate_path(self.path)
        gz = path + '.gz'
        if (os.path.isfile(path) and os.path.isfile(gz)
                and 'gzip' in self.headers.get('Accept-Encoding', '')):
            body = open(gz, 'rb')
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(os.fstat(body.fileno()).st_size))
            self.send_header('Vary', 'Accept-Encoding')
            self.end_headers()
            return body
        return super().send_head()

    def end_headers(self):
        plain = self.fixtures and 'isolation=0' in urllib.parse.urlsplit(self.path).query
        if not plain:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get('ROMP_SERVE_LOG'):
            super().log_message(fmt, *args)


def main():
    args = sys.argv[1:]
    if '--fixtures' in args:
        args.remove('--fixtures')
        Handler.fixtures = Fixtures()
    port = int(args[0]) if args else 8765
    folder = args[1] if len(args) > 1 else os.path.join(ROOT, 'build', 'web', 'site')
    if not os.path.isfile(os.path.join(folder, 'index.html')):
        sys.exit(f'serve: no page in {folder}: build it first with bash tools/web/build.sh')
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=folder))
    print(f'serving {folder} on http://127.0.0.1:{port}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
