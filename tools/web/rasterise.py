#!/usr/bin/env python3
"""Copies the toy's assets for the page, every SVG picture rasterised to a PNG of the same name.

The page cannot run librsvg, so the pictures are made here, at SCALE times the size the library
gives them (pictures not in a library: their own size times SCALE).
usage: rasterise.py ASSETS OUT [SCALE]
"""
import json
import math
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def sizes(assets):
    """The size of every picture file named by a library in `assets`, by its relative path."""
    out = {}
    for name in os.listdir(assets):
        if not name.endswith('.json'):
            continue
        try:
            with open(os.path.join(assets, name)) as f:
                lib = json.load(f)
        except (OSError, ValueError):
            continue
        pictures = lib.get('pictures') if isinstance(lib, dict) else None
        if not isinstance(pictures, dict):
            continue
        for p in pictures.values():
            if isinstance(p, dict) and isinstance(p.get('file'), str) and p.get('width') and p.get('height'):
                out[os.path.normpath(p['file'])] = (float(p['width']), float(p['height']))
    return out


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    assets, out = sys.argv[1], sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) == 4 else 1.0
    known = sizes(assets)
    jobs = []
    for folder, _, files in os.walk(assets):
        rel_folder = os.path.relpath(folder, assets)
        os.makedirs(os.path.join(out, rel_folder), exist_ok=True)
        for name in files:
            rel = os.path.normpath(os.path.join(rel_folder, name))
            src, dst = os.path.join(assets, rel), os.path.join(out, rel)
            if name.endswith('.svg'):
                png = dst[:-4] + '.png'
                if os.path.exists(png) and os.path.getmtime(png) >= os.path.getmtime(src):
                    continue
                if rel in known:
                    w, h = known[rel]
                    size = ['-w', str(max(1, math.ceil(w * scale))), '-h', str(max(1, math.ceil(h * scale)))]
                else:
                    size = ['-z', str(scale)]
                jobs.append(['rsvg-convert', *size, src, '-o', png])
            elif name.endswith(('.json', '.mp3', '.wav', '.png')):
                if not os.path.exists(dst) or os.path.getmtime(dst) < os.path.getmtime(src):
                    shutil.copy2(src, dst)
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failed = [j[-3] for j, rc in zip(jobs, pool.map(lambda j: subprocess.call(j), jobs)) if rc != 0]
    if failed:
        sys.exit('rasterise: cannot convert ' + ', '.join(failed))
    print(f'rasterise: {len(jobs)} pictures made at {scale}x into {out}')


if __name__ == '__main__':
    main()
