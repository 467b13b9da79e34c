"""The library against what the toy's classes declare of it (contract.py: frame counts, labels
on their frames, instance names), the screens' layout, and the rules every picture keeps.
build.py refuses to write a library that breaks them, and `python3 tools/art/check.py`
checks the files on disk."""
import json
import math
import os
import re
import sys

import contract
import svg_limits

CHARACTERS = ["PersoMirou", "PersoCochon", "PersoLapin", "PersoEcureuil", "PersoRenard"]

# What the code leaves to the artwork but the screens rely on: where the main timeline places
# its screens (instance: (symbol, from, to)), and where its screens' labels lie.
MAIN_LABELS = {"Opening": 11, "Title": 20, "ACT1": 30, "ACT2": 40, "ACT3": 50, "ACT4": 60}
MAIN_LAYERS = {
    "logoClip": ("LogoClip", 1, 10), "Opening": ("OpeningRun", 11, 19), "ACT0": ("ACT0_Title", 20, 29),
    "ACT1": ("ACT1", 30, 39), "ACT2": ("ACT2", 40, 49), "ACT3": ("ACT3", 50, 59), "ACT4": ("ACT4", 60, 60),
    "Musique": ("BT_Musique", 20, 60), "Transition": ("Transition", 20, 60)}

MAX_SVG_BYTES = 24000
SVG_HEAD = re.compile(r'<svg [^>]*width="([\d.]+)" height="([\d.]+)" viewBox="0 0 ([\d.]+) ([\d.]+)"')


def _symbols(lib):
    """name -> {"frames", "labels", "layers"} from a Library or a loaded library.json."""
    if hasattr(lib, "symbols") and not isinstance(lib, dict):
        return {n: s.json() for n, s in lib.symbols.items()}
    return lib["symbols"]


# The gate's banner box (x, y, w, h) on the title; the C++ side holds the same box
# (app/ParentalGate.cpp).
BANNER_BOX = (128, 14, 196, 74)
# What a child plays with on the title: every child of the title screen but its backdrop and
# its word, and the music button above it.
TITLE_UNTOUCHED = {"Background", "Titre"}


def _union(a, b):
    if a is None:
        return b
    if b is None:
        return a
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _placed(box, key, paths):
    """The box (x0, y0, x1, y1) of a child placed by one key, conservatively: a rotated child
    is taken as the circle round its box; along a path, wherever on the path it may be."""
    if box is None:
        return None
    sx, sy = abs(key.get("scaleX", 1)), abs(key.get("scaleY", 1))
    x0, y0, x1, y1 = box[0] * sx, box[1] * sy, box[2] * sx, box[3] * sy
    if key.get("scaleX", 1) < 0:
        x0, x1 = -x1, -x0
    if key.get("scaleY", 1) < 0:
        y0, y1 = -y1, -y0
    if key.get("rotation"):
        a = math.radians(key["rotation"])
        c, n = math.cos(a), math.sin(a)
        xs = [x * c - y * n for x in (x0, x1) for y in (y0, y1)]
        ys = [x * n + y * c for x in (x0, x1) for y in (y0, y1)]
        x0, y0, x1, y1 = min(xs), min(ys), max(xs), max(ys)
    if "path" in key:
        pts = paths.get(key["path"], {}).get("points", [])
        out = None
        for px, py in pts:
            out = _union(out, (x0 + px, y0 + py, x1 + px, y1 + py))
        return out
    dx, dy = key.get("x", 0), key.get("y", 0)
    return (x0 + dx, y0 + dy, x1 + dx, y1 + dy)


def extent(syms, pictures, paths, name, memo=None):
    """The box a symbol covers on any of its frames, in its own space, conservatively."""
    memo = {} if memo is None else memo
    if name in memo:
        return memo[name]
    memo[name] = None
    out = None
    for L in syms.get(name, {}).get("layers", []):
        out = _union(out, layer_extent(syms, pictures, paths, L, memo))
    memo[name] = out
    return out


def layer_extent(syms, pictures, paths, L, memo=None):
    if "picture" in L:
        p = pictures.get(L["picture"])
        box = p and (-p.get("originX", 0), -p.get("originY", 0), p["width"] - p.get("originX", 0),
                     p["height"] - p.get("originY", 0))
    else:
        box = extent(syms, pictures, paths, L.get("symbol"), memo)
    keys = L.get("keys", [{}])
    # between two keys a child turns through the angles between theirs
    turns = [dict(k, rotation=(k.get("rotation", 0) + n.get("rotation", 0)) / 2) for k, n in zip(keys, keys[1:])
             if k.get("rotation", 0) != n.get("rotation", 0) and "path" not in k]
    out = None
    for k in keys + turns:
        out = _union(out, _placed(box, k, paths))
    return out


def gate_problems(syms, pictures, paths):
    """The more-apps button and the banner's box overlap nothing a child plays with on the title."""
    out = []
    main = syms.get("MainTimeline", {}).get("layers", [])
    bx, by, bw, bh = BANNER_BOX
    gate = [("the banner's box", (bx, by, bx + bw, by + bh))]
    toys = []
    for L in main:
        if not (L["from"] <= MAIN_LABELS["Title"] <= L["to"]):
            continue
        if L.get("instance") == "moreApps":
            gate.append(("moreApps", layer_extent(syms, pictures, paths, L)))
        elif L.get("instance") == "Musique":
            toys.append(("Musique", layer_extent(syms, pictures, paths, L)))
        elif L.get("instance") == "ACT0":
            place = L.get("keys", [{}])[0]
            for T in syms.get(L.get("symbol"), {}).get("layers", []):
                if T.get("instance") and T["instance"] not in TITLE_UNTOUCHED:
                    toys.append((T["instance"], _placed(layer_extent(syms, pictures, paths, T), dict(x=place.get("x", 0), y=place.get("y", 0)), paths)))
    for gname, g in gate:
        for tname, t in toys:
            if g and t and g[0] < t[2] and t[0] < g[2] and g[1] < t[3] and t[1] < g[3]:
                out.append("title: %s overlaps %s (%s against %s)" % (gname, tname, [round(v) for v in g], [round(v) for v in t]))
    return out


def problems(lib, svg_texts=None, pictures=None):
    syms = _symbols(lib)
    if pictures is None:
        pictures = lib.pictures
    if svg_texts is None:
        svg_texts = lib.svg
    out = contract.problems(syms)
    main = syms.get("MainTimeline", {})
    for label, fr in MAIN_LABELS.items():
        if main.get("labels", {}).get(label) != fr:
            out.append("MainTimeline: label %s is not on frame %d" % (label, fr))
    for inst, (sym, a, b) in MAIN_LAYERS.items():
        found = [L for L in main.get("layers", []) if L.get("instance") == inst]
        if not found:
            continue  # the contract reports a child the code needs
        L = found[0]
        if L.get("symbol") != sym or (L["from"], L["to"]) != (a, b):
            out.append("MainTimeline: child %s places %s on %d..%d, not %s on %d..%d"
                       % (inst, L.get("symbol"), L["from"], L["to"], sym, a, b))
    paths = lib["paths"] if isinstance(lib, dict) else getattr(lib, "paths", {})
    out += gate_problems(syms, pictures, {k: (v if isinstance(v, dict) else {"points": v}) for k, v in paths.items()})
    # the main timeline's transition is its top layer
    main = syms.get("MainTimeline", {}).get("layers", [])
    if main and main[-1].get("instance") != "Transition":
        out.append("MainTimeline: Transition is not the top layer")
    # characters draw nothing on frames 10-19, and every sign's board has its wobble
    for sym in CHARACTERS:
        for L in syms.get(sym, {}).get("layers", []):
            if L["from"] <= 19 and L["to"] >= 10:
                out.append("%s: layer %s shows on frames 10-19" % (sym, L.get("picture") or L.get("symbol")))
    for n in range(1, 5):
        for L in syms.get("Panneau_ACT%d" % n, {}).get("layers", []):
            if L.get("instance") == "Panneau":
                board = syms.get(L["symbol"], {})
                if board.get("frames") != 16 or board.get("labels", {}).get("Touch") != 2:
                    out.append("%s: the board needs 16 frames and Touch on frame 2" % L["symbol"])
    # pictures: self-contained SVG of the declared size, small
    for pid, p in pictures.items():
        text = svg_texts.get(pid)
        if text is None:
            out.append("picture %s has no SVG" % pid)
            continue
        m = SVG_HEAD.search(text)
        if not m or not (float(m.group(1)) == float(m.group(3)) == p["width"] and
                         float(m.group(2)) == float(m.group(4)) == p["height"]):
            out.append("picture %s: width/height/viewBox differ from %sx%s" % (pid, p["width"], p["height"]))
        if "href" in text or "<image" in text or "<text" in text:
            out.append("picture %s refers outside itself or holds text" % pid)
        if len(text.encode()) > MAX_SVG_BYTES:
            out.append("picture %s is %d bytes" % (pid, len(text.encode())))
        # What the toy's loader refuses to draw (platform/svg_limits.def).
        out.extend("picture %s: %s" % (pid, p) for p in svg_limits.problems(text))
    return out


def stale_files(lib, assets):
    out = []
    path = os.path.join(assets, "library.json")
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != lib.json_text():
        out.append("library.json")
    for pid, text in lib.svg.items():
        p = os.path.join(assets, "pictures", pid + ".svg")
        if not os.path.exists(p) or open(p, encoding="utf-8").read() != text:
            out.append("pictures/%s.svg" % pid)
    return out


def main(argv):
    assets = argv[0] if argv else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    with open(os.path.join(assets, "library.json"), encoding="utf-8") as fh:
        data = json.load(fh)
    texts = {}
    for pid, p in data["pictures"].items():
        fp = os.path.join(assets, p["file"])
        if os.path.exists(fp):
            with open(fp, encoding="utf-8") as fh:
                texts[pid] = fh.read()
    found = problems(data, texts, data["pictures"])
    for p in found:
        print(p)
    print("%d problems" % len(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
