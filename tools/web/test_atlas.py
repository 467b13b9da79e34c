#!/usr/bin/python3
"""Checks tools/web/atlas.py on a small made-up library: every picture is on a page of its
screens' group, cropped to its drawn pixels, inside its page, apart from the others, with its
edge repeated round it; nothing drawn gives no place; a picture past the page size gets a page of
its own; the single pictures stay out of the output and everything else is in it.
usage: test_atlas.py   (Debian's python3 with python3-numpy and python3-pil)
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = 64

# id: (screens placing it, size, drawn box x0, y0, x1, y1 or None when nothing is drawn)
PICTURES = {
    'a_big':   (['A'], (40, 30), (5, 4, 35, 26)),
    'a_full':  (['A'], (30, 20), (0, 0, 30, 20)),   # drawn to its edges: no transparent margin
    'b_big':   (['B'], (50, 40), (10, 10, 40, 30)),
    'b_huge':  (['B'], (90, 20), (0, 0, 90, 20)),   # wider than a page
    'shared':  (['A', 'B'], (40, 40), (2, 2, 38, 38)),
    'effect':  ([], (36, 36), (3, 3, 33, 33)),       # made by code: no placement
    'nothing': (['A'], (20, 20), None),
}


def make(folder):
    os.makedirs(os.path.join(folder, 'pictures'))
    os.makedirs(os.path.join(folder, 'son'))
    rng = np.random.default_rng(7)
    for pid, (_, (w, h), box) in PICTURES.items():
        px = np.zeros((h, w, 4), np.uint8)
        if box:
            x0, y0, x1, y1 = box
            px[y0:y1, x0:x1, :3] = rng.integers(0, 256, (y1 - y0, x1 - x0, 3), dtype=np.uint8)
            px[y0:y1, x0:x1, 3] = 255
        Image.fromarray(px, 'RGBA').save(os.path.join(folder, 'pictures', pid + '.png'))
    with open(os.path.join(folder, 'son', 'beep.mp3'), 'wb') as f:
        f.write(b'not really a sound')
    symbols = {'Root': {'frames': 20, 'labels': {'A': 1, 'B': 11}, 'layers': []}}
    for screen, frames in (('A', (1, 10)), ('B', (11, 20))):
        layers = [{'picture': pid, 'keys': [{'frame': 1}]} for pid, (s, _, _) in PICTURES.items() if screen in s]
        symbols['Screen' + screen] = {'frames': 1, 'layers': layers}
        symbols['Root']['layers'].append({'symbol': 'Screen' + screen, 'from': frames[0], 'to': frames[1]})
    lib = {'format': 'romp-library/1', 'root': 'Root', 'symbols': symbols,
           'pictures': {pid: {'file': f'pictures/{pid}.svg', 'width': w, 'height': h}
                        for pid, (_, (w, h), _) in PICTURES.items()}}
    with open(os.path.join(folder, 'library.json'), 'w') as f:
        json.dump(lib, f)


def run(src, out):
    return subprocess.run([sys.executable, os.path.join(HERE, 'atlas.py'), src, out, str(PAGE)],
                          check=True, capture_output=True, text=True).stdout


def main():
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, 'in'), os.path.join(tmp, 'out')
        make(src)
        os.makedirs(os.path.join(out, 'pictures'))
        open(os.path.join(out, 'pictures', 'stale.png'), 'w').close()
        run(src, out)
        with open(os.path.join(out, 'atlas', 'index.json')) as f:
            index = json.load(f)
        pages = [np.array(Image.open(os.path.join(out, 'atlas', p['file'])).convert('RGBA')) for p in index['pages']]
        for p, px in zip(index['pages'], pages):
            check(px.shape[:2] == (p['h'], p['w']), f"{p['file']}: its size is the index's")
        taken = {}
        for pid, (screens, (w, h), box) in PICTURES.items():
            place = index['pictures'].get(f'pictures/{pid}.svg')
            if place is None:
                check(False, f'{pid}: in the index')
                continue
            page, x, y, pw, ph, x0, y0, fw, fh = place
            check((fw, fh) == (w, h), f'{pid}: whole size {fw} x {fh}')
            if box is None:
                check(page == -1 and pw == 0 and ph == 0, f'{pid}: nothing drawn, no place')
                continue
            group = index['pages'][page]['group']
            want = '+'.join(screens) if screens else 'any'
            check(group == want, f'{pid}: on a page of group {want}, found {group}')
            # The drawn box with a margin of 2, within the whole picture.
            bx0, by0, bx1, by1 = box
            ex0, ey0 = max(0, bx0 - 2), max(0, by0 - 2)
            ex1, ey1 = min(w, bx1 + 2), min(h, by1 + 2)
            check((x0, y0, pw, ph) == (ex0, ey0, ex1 - ex0, ey1 - ey0), f'{pid}: cropped to its drawn pixels')
            px = pages[page]
            check(x >= 1 and y >= 1 and x + pw + 1 <= px.shape[1] and y + ph + 1 <= px.shape[0],
                  f'{pid}: inside its page with its gutter')
            if pw > PAGE or ph > PAGE:
                check(len(index['pages'][page]) and sum(1 for q in index['pictures'].values() if q[0] == page) == 1,
                      f'{pid}: larger than a page, alone on its own')
            source = np.array(Image.open(os.path.join(src, 'pictures', pid + '.png')).convert('RGBA'))
            cut = px[y:y + ph, x:x + pw]
            drawn = source[y0:y0 + ph, x0:x0 + pw, 3] > 0
            check(np.array_equal(cut[drawn], source[y0:y0 + ph, x0:x0 + pw][drawn]), f'{pid}: its drawn pixels as they are')
            ring = px[y - 1:y + ph + 1, x - 1:x + pw + 1]
            check(np.array_equal(ring[0, 1:-1], cut[0]) and np.array_equal(ring[-1, 1:-1], cut[-1]) and
                  np.array_equal(ring[1:-1, 0], cut[:, 0]) and np.array_equal(ring[1:-1, -1], cut[:, -1]),
                  f'{pid}: its gutter repeats its edge')
            for other, (op, ox, oy, ow, oh) in taken.items():
                if op == page and x - 1 < ox + ow + 1 and ox - 1 < x + pw + 1 and y - 1 < oy + oh + 1 and oy - 1 < y + ph + 1:
                    check(False, f'{pid} and {other} overlap on page {page}')
            taken[pid] = (page, x, y, pw, ph)
            # Transparent pixels next to drawn ones carry their colour (linear filtering reads them).
            if x0 < bx0:
                beside = cut[by0 - y0, bx0 - x0 - 1]
                check(beside[3] == 0 and beside[:3].any(), f'{pid}: its margin is coloured from its edge')
        check(os.path.isfile(os.path.join(out, 'library.json')) and os.path.isfile(os.path.join(out, 'son', 'beep.mp3')),
              'the libraries and sounds are in the output')
        check(not os.path.exists(os.path.join(out, 'pictures')), 'no single pictures in the output')
        check('up to date' in run(src, out), 'a second run with nothing changed makes nothing')
        os.remove(os.path.join(src, 'son', 'beep.mp3'))
        run(src, out)
        check(not os.path.exists(os.path.join(out, 'son', 'beep.mp3')), 'a file gone from the input goes from the output')

    for f in failures:
        print('FAIL:', f)
    print(f'test_atlas: {len(PICTURES)} pictures, {len(failures)} failures')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
