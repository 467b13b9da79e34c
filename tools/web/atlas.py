#!/usr/bin/python3
"""Packs the page's pictures (PNGs made by rasterise.py) into a few atlas pages.

Each picture is cropped to the box of its drawn pixels (with a margin of 2 transparent pixels
whose colour is bled from the edge, as the desktop's rasters are), and placed on a page with a
1-pixel gutter that repeats its edge pixels, so that linear filtering at a quad's edge reads what
a texture of its own would read (clamped to its edge). Pictures are grouped by the screens that
show them (the root frames between two labels of a library's root): a screen's pages can be made
when it comes and released when it goes, and one screen's frame draws from few textures.

Writes OUT/atlas/*.png and OUT/atlas/index.json, and links every other file of IN (libraries,
sounds) into OUT, leaving the single pictures out. The index, in JSON:
  {"format": "romp-atlas/1", "source": "(what it was made from)", "pages": [{"file": "ACT1-0.png", "w": W, "h": H, "group": "ACT1"}],
   "pictures": {"pictures/x.svg": [page, x, y, w, h, x0, y0, fullW, fullH]}}
A page's file is relative to the index's own folder; a picture's key is its file as its library
names it (relative to the library's folder); x, y, w, h its pixels on the page (page -1
when nothing of it is drawn); x0, y0 where they lie in the whole picture's raster of
fullW x fullH pixels.
usage: atlas.py IN OUT [PAGE]   (PAGE: the largest page side in pixels, default 2048)
Needs Debian's python3-numpy and python3-pil.
"""
import hashlib
import json
import os
import shutil
import sys

import numpy as np
from PIL import Image

CROP_MARGIN = 2  # transparent pixels kept round the drawn ones, as the desktop's rasters keep
GUTTER = 1       # repeated edge pixels round each picture on its page


def libraries(folder):
    """The libraries of `folder` (their JSON files at its top), by file stem."""
    out = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.json'):
            continue
        try:
            with open(os.path.join(folder, name)) as f:
                lib = json.load(f)
        except (OSError, ValueError):
            continue
        if isinstance(lib, dict) and isinstance(lib.get('pictures'), dict) and isinstance(lib.get('symbols'), dict):
            out[name[:-5]] = lib
    return out


def screens_of(lib):
    """Each picture's screens: the labelled runs of root frames whose placements reach it, in
    order; pictures no root placement reaches (made by code) get ('any',)."""
    symbols = lib['symbols']
    root = symbols.get(lib.get('root'), {})
    frames = int(root.get('frames', 1))
    labels = sorted((int(f), n) for n, f in (root.get('labels') or {}).items())
    runs = []  # (first, last, name)
    starts = [(1, 'start')] + [(f, n) for f, n in labels if f > 1]
    if labels and labels[0][0] == 1:
        starts = [(1, labels[0][1])] + [(f, n) for f, n in labels[1:]]
    for i, (f, n) in enumerate(starts):
        last = starts[i + 1][0] - 1 if i + 1 < len(starts) else frames
        runs.append((f, max(f, last), n))

    def reach(symbol, seen, out):
        s = symbols.get(symbol)
        if s is None or symbol in seen:
            return
        seen.add(symbol)
        for layer in s.get('layers', []):
            if layer.get('picture'):
                out.add(layer['picture'])
            elif layer.get('symbol'):
                reach(layer['symbol'], seen, out)

    found = {}
    for layer in root.get('layers', []):
        pics = set()
        if layer.get('picture'):
            pics.add(layer['picture'])
        elif layer.get('symbol'):
            reach(layer['symbol'], {lib.get('root')}, pics)
        lo, hi = int(layer.get('from', 1)), int(layer.get('to', frames))
        names = [n for f, last, n in runs if f <= hi and last >= lo]
        for p in pics:
            found.setdefault(p, set()).update(names)
    order = {n: i for i, (_, _, n) in enumerate(runs)}
    return {pid: tuple(sorted(found[pid], key=order.get)) if pid in found else ('any',) for pid in lib['pictures']}


def bleed(px):
    """Gives transparent pixels next to drawn ones the average colour of those, two rings deep,
    as the desktop's rasteriser does (linear filtering reads them at the edges)."""
    h, w = px.shape[:2]
    coloured = px[:, :, 3] > 0
    rgb = px[:, :, :3].astype(np.uint32)
    for _ in range(2):
        if coloured.all():
            break
        c = coloured.astype(np.uint32)
        pc = np.pad(c, 1)
        prgb = np.pad(rgb * c[:, :, None], ((1, 1), (1, 1), (0, 0)))
        k = np.zeros((h, w), np.uint32)
        s = np.zeros((h, w, 3), np.uint32)
        for dy in (0, 1, 2):
            for dx in (0, 1, 2):
                k += pc[dy:dy + h, dx:dx + w]
                s += prgb[dy:dy + h, dx:dx + w]
        fill = ~coloured & (k > 0)
        if not fill.any():
            break
        rgb[fill] = s[fill] // k[fill][:, None]
        coloured = coloured | fill
    px[:, :, :3] = rgb.astype(np.uint8)


def cropped(path):
    """The picture's kept pixels (H x W x 4, straight alpha) and where they lie in its whole
    raster: (pixels or None when nothing is drawn, x0, y0, fullW, fullH)."""
    with Image.open(path) as im:
        px = np.array(im.convert('RGBA'))
    fh, fw = px.shape[:2]
    alpha = px[:, :, 3] > 0
    rows, cols = np.flatnonzero(alpha.any(axis=1)), np.flatnonzero(alpha.any(axis=0))
    if not len(rows):
        return None, 0, 0, fw, fh
    x0, y0 = max(0, cols[0] - CROP_MARGIN), max(0, rows[0] - CROP_MARGIN)
    x1, y1 = min(fw, cols[-1] + 1 + CROP_MARGIN), min(fh, rows[-1] + 1 + CROP_MARGIN)
    px = px[y0:y1, x0:x1].copy()
    px[px[:, :, 3] == 0] = 0
    bleed(px)
    return px, int(x0), int(y0), fw, fh


def pack(sizes, side):
    """Shelves on pages of at most side x side: [(page, x, y)] for each (w, h) of `sizes` (gutters
    included), and each page's used (w, h). A size larger than a page gets a page of its own."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0]))
    at = [None] * len(sizes)
    pages = []  # [used_w, used_h, shelves: [y, h, x]]
    for i in order:
        w, h = sizes[i]
        if w > side or h > side:
            pages.append([w, h, []])
            at[i] = (len(pages) - 1, 0, 0)
            continue
        placed = False
        for p, page in enumerate(pages):
            if page[0] > side or page[1] > side:
                continue
            for shelf in page[2]:
                if shelf[1] >= h and shelf[2] + w <= side:
                    at[i] = (p, shelf[2], shelf[0])
                    shelf[2] += w
                    page[0] = max(page[0], shelf[2])
                    placed = True
                    break
            if not placed and page[1] + h <= side:
                page[2].append([page[1], h, w])
                at[i] = (p, 0, page[1])
                page[0], page[1] = max(page[0], w), page[1] + h
                placed = True
            if placed:
                break
        if not placed:
            pages.append([w, h, [[0, h, w]]])
            at[i] = (len(pages) - 1, 0, 0)
    return at, [(p[0], p[1]) for p in pages]


def link(src, dst):
    if os.path.exists(dst):
        if os.path.getmtime(dst) >= os.path.getmtime(src) and os.path.getsize(dst) == os.path.getsize(src):
            return
        os.remove(dst)
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    src, out = sys.argv[1], sys.argv[2]
    side = int(sys.argv[3]) if len(sys.argv) == 4 else 2048
    # Made again only when IN's files (their names, sizes and times), the page size or this
    # script changed: the page's link depends on the index, which is rewritten then.
    index_file = os.path.join(out, 'atlas', 'index.json')
    listing = sorted((os.path.relpath(os.path.join(d, n), src), os.path.getsize(os.path.join(d, n)),
                      os.path.getmtime(os.path.join(d, n))) for d, _, fs in os.walk(src) for n in fs)
    source = hashlib.sha256(repr((listing, side, os.path.getmtime(__file__))).encode()).hexdigest()
    try:
        with open(index_file) as f:
            if json.load(f).get('source') == source:
                print(f'atlas: up to date in {os.path.dirname(index_file)}')
                return
    except (OSError, ValueError, AttributeError):
        pass
    libs = libraries(src)
    # Each picture file's group: its library and the screens that show it.
    group_of = {}
    for stem, lib in libs.items():
        screens = screens_of(lib)
        for pid, p in lib['pictures'].items():
            f = p.get('file') if isinstance(p, dict) else None
            if not isinstance(f, str):
                continue
            f = os.path.normpath(f)
            png = f[:-4] + '.png' if f.endswith('.svg') else f
            if not os.path.isfile(os.path.join(src, png)) or f in group_of:
                continue
            group_of[f] = ((stem, screens[pid]), png)

    # Everything but the single pictures, as it is.
    packed = {png for _, png in group_of.values()}
    kept = set()
    for folder, _, files in os.walk(src):
        rel_folder = os.path.relpath(folder, src)
        if rel_folder.split(os.sep)[0] == 'atlas':
            continue
        for name in files:
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if rel in packed:
                continue
            os.makedirs(os.path.join(out, rel_folder), exist_ok=True)
            link(os.path.join(src, rel), os.path.join(out, rel))
            kept.add(rel)
    # Whatever an earlier run left that IN no longer has (single pictures among them) goes.
    for folder, _, files in os.walk(out):
        rel_folder = os.path.relpath(folder, out)
        if rel_folder.split(os.sep)[0] == 'atlas':
            continue
        for name in files:
            if os.path.normpath(os.path.join(rel_folder, name)) not in kept:
                os.remove(os.path.join(folder, name))
    for folder, dirs, files in os.walk(out, topdown=False):
        if folder != out and not os.listdir(folder):
            os.rmdir(folder)

    groups = {}
    for f, (g, png) in sorted(group_of.items()):
        groups.setdefault(g, []).append((f, png))
    # Cropped first: a group's size decides where it goes.
    crops = {}
    for g, members in groups.items():
        crops[g] = []
        for f, png in members:
            crops[g].append((f, *cropped(os.path.join(src, png))))
    # A small group (pictures shown on a few screens together) would be a page of its own, and a
    # draw call more on each of them: it joins the group of the fewest screens that holds all of
    # its screens, whose pages are there whenever it is needed.
    def area(g):
        return sum((c[1].shape[0] + 2 * GUTTER) * (c[1].shape[1] + 2 * GUTTER) for c in crops[g] if c[1] is not None)
    for g in sorted(crops, key=lambda g: len(g[1])):
        stem, screens = g
        if screens == ('any',) or area(g) >= side * side // 8:
            continue
        wider = [h for h in crops if h != g and h[0] == stem and h[1] != ('any',) and set(screens) < set(h[1])]
        if wider:
            into = min(wider, key=lambda h: (len(h[1]), h[1]))
            crops[into] += crops.pop(g)
    atlas_dir = os.path.join(out, 'atlas')
    shutil.rmtree(atlas_dir, ignore_errors=True)
    os.makedirs(atlas_dir)
    index = {'format': 'romp-atlas/1', 'source': source, 'pages': [], 'pictures': {}}
    drawn = 0
    for key in sorted(crops):
        g = '+'.join(key[1]) if key[0] == 'library' else f'{key[0]}-{"+".join(key[1])}'
        items = []
        for f, px, x0, y0, fw, fh in sorted(crops[key], key=lambda c: c[0]):
            if px is None:
                index['pictures'][f] = [-1, 0, 0, 0, 0, 0, 0, fw, fh]
            else:
                items.append((f, px, x0, y0, fw, fh))
        sizes = [(it[1].shape[1] + 2 * GUTTER, it[1].shape[0] + 2 * GUTTER) for it in items]
        at, used = pack(sizes, side)
        first = len(index['pages'])
        canvases = [np.zeros((h, w, 4), np.uint8) for w, h in used]
        for (f, px, x0, y0, fw, fh), (p, x, y) in zip(items, at):
            # The gutter repeats the edge: the picture padded by its own edge pixels.
            canvases[p][y:y + px.shape[0] + 2 * GUTTER, x:x + px.shape[1] + 2 * GUTTER] = np.pad(
                px, ((GUTTER, GUTTER), (GUTTER, GUTTER), (0, 0)), mode='edge')
            index['pictures'][f] = [first + p, x + GUTTER, y + GUTTER, px.shape[1], px.shape[0], x0, y0, fw, fh]
            drawn += 1
        safe = ''.join(c if c.isalnum() or c in '-_' else '_' for c in g.replace('+', '_'))
        for k, canvas in enumerate(canvases):
            name = f'{safe}-{k}.png'
            Image.fromarray(canvas, 'RGBA').save(os.path.join(atlas_dir, name), compress_level=9)
            index['pages'].append({'file': name, 'w': canvas.shape[1], 'h': canvas.shape[0], 'group': g})
    with open(index_file, 'w') as f:
        json.dump(index, f, separators=(',', ':'), sort_keys=True)
    area = sum(p['w'] * p['h'] for p in index['pages'])
    print(f'atlas: {drawn} pictures on {len(index["pages"])} pages of {len(crops)} groups '
          f'({area / 1e6:.1f} Mpx) into {atlas_dir}')


if __name__ == '__main__':
    main()
