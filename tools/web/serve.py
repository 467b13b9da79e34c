#!/usr/bin/env python3
"""Serves the web build (build/web/site) on 127.0.0.1 for a local browser.

The page's workers share memory, which browsers allow only to a cross-origin isolated page: every
answer carries the two headers that make it so.
usage: serve.py [PORT] [FOLDER]
"""
import functools
import http.server
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, '.wasm': 'application/wasm',
                      '.js': 'text/javascript', '.data': 'application/octet-stream'}

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get('ROMP_SERVE_LOG'):
            super().log_message(fmt, *args)


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8765
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, 'build', 'web', 'site')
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
