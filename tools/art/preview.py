"""Previews of the library as the toy would place it: a symbol at a frame composed into one SVG
(and a PNG through rsvg-convert), and contact sheets of pictures.

    python3 tools/art/preview.py OUT_DIR                 # the standard screens and sheets
    python3 tools/art/preview.py OUT_DIR Symbol:frame ... # chosen symbols at chosen frames

Nested clips are shown at the frame they would have reached playing along since they appeared.
"""
import json
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "..", "assets"))


def ease(t, u):
    return {"none": 0, "linear": u, "easeIn": u * u, "easeOut": 1 - (1 - u) * (1 - u),
            "easeInOut": u * u * (3 - 2 * u)}[t]


def state_at(layer, fr):
    keys = []
    prev = {"x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1, "alpha": 1, "visible": True}
    for k in layer["keys"]:
        full = dict(prev)
        full.update({n: v for n, v in k.items() if n != "tween"})
        full["tween"] = k.get("tween", "none")
        keys.append(full)
        prev = {n: v for n, v in full.items() if n not in ("frame", "tween")}
    i = 0
    while i + 1 < len(keys) and keys[i + 1]["frame"] <= fr:
        i += 1
    k = dict(keys[i])
    if k["tween"] != "none" and i + 1 < len(keys) and fr > k["frame"]:
        n = keys[i + 1]
        u = ease(k["tween"], (fr - k["frame"]) / (n["frame"] - k["frame"]))
        for name in ("x", "y", "rotation", "scaleX", "scaleY", "alpha"):
            k[name] = k[name] + (n[name] - k[name]) * u
    return k


class Composer:
    def __init__(self, assets=ASSETS):
        with open(os.path.join(assets, "library.json"), encoding="utf-8") as fh:
            self.lib = json.load(fh)
        self.assets = assets
        self._inner = {}

    def picture_svg(self, pid):
        if pid not in self._inner:
            p = self.lib["pictures"][pid]
            with open(os.path.join(self.assets, p["file"]), encoding="utf-8") as fh:
                text = fh.read()
            body = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
            self._inner[pid] = '<svg x="%s" y="%s" width="%s" height="%s" viewBox="0 0 %s %s">%s</svg>' % (
                -p["originX"], -p["originY"], p["width"], p["height"], p["width"], p["height"], body)
        return self._inner[pid]

    def symbol_svg(self, name, fr, overrides=None, path=""):
        """The symbol's children at frame fr; overrides maps an instance path to its frame."""
        overrides = overrides or {}
        s = self.lib["symbols"][name]
        out = []
        for L in s.get("layers", []):
            if not L["from"] <= fr <= L.get("to", s["frames"]):
                continue
            st = state_at(L, fr)
            if not st["visible"] or st["alpha"] <= 0:
                continue
            t = "translate(%.2f,%.2f)" % (st["x"], st["y"])
            if st["rotation"]:
                t += " rotate(%.2f)" % st["rotation"]
            if st["scaleX"] != 1 or st["scaleY"] != 1:
                t += " scale(%.4f,%.4f)" % (st["scaleX"], st["scaleY"])
            op = ' opacity="%.3f"' % st["alpha"] if st["alpha"] < 1 else ""
            if "picture" in L:
                inner = self.picture_svg(L["picture"])
            else:
                child = self.lib["symbols"][L["symbol"]]
                ipath = (path + "." if path else "") + L.get("instance", "")
                cf = overrides.get(ipath)
                if cf is None:
                    cf = (fr - L["from"]) % child["frames"] + 1
                inner = self.symbol_svg(L["symbol"], cf, overrides, ipath)
            out.append('<g transform="%s"%s>%s</g>' % (t, op, inner))
        return "".join(out)

    def screen(self, name, fr, overrides=None, width=1024, height=768, background=None, at=(0, 0)):
        st = self.lib["stage"]
        bg = background or st["color"]
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<rect width="%d" height="%d" fill="%s"/><g transform="translate(%s,%s)">%s</g></svg>\n' % (
                    width, height, width, height, width, height, bg, at[0], at[1],
                    self.symbol_svg(name, fr, overrides)))

    def strip(self, frames, cols=5, cell=(256, 192)):
        """Small whole-stage views of (symbol, frame, overrides), each clipped to the stage."""
        st = self.lib["stage"]
        parts = []
        for i, (sym, fr, ov) in enumerate(frames):
            parts.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 %d %d"><rect width="%d" height="%d" '
                         'fill="%s"/>%s</svg>' % ((i % cols) * (cell[0] + 4), (i // cols) * (cell[1] + 4), cell[0], cell[1],
                                                 st["width"], st["height"], st["width"], st["height"], st["color"],
                                                 self.symbol_svg(sym, fr, ov)))
        rows = (len(frames) + cols - 1) // cols
        return '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">%s</svg>\n' % (
            cols * (cell[0] + 4), rows * (cell[1] + 4), "".join(parts))

    def sheet(self, items, cell=(180, 200), cols=8, background="#D6F1FF", scale=1.0):
        """A grid of (kind, name, frame) items, each centred on its origin in its cell."""
        rows = math.ceil(len(items) / cols)
        w, h = cell[0] * cols, cell[1] * rows
        parts = []
        for i, (kind, name, fr) in enumerate(items):
            cx = (i % cols) * cell[0] + cell[0] / 2
            cy = (i // cols) * cell[1] + cell[1] * 0.62
            inner = self.picture_svg(name) if kind == "picture" else self.symbol_svg(name, fr)
            parts.append('<g transform="translate(%s,%s) scale(%s)">%s</g>' % (cx, cy, scale, inner))
            parts.append('<circle cx="%s" cy="%s" r="2" fill="red"/>' % (cx, cy))
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<rect width="%d" height="%d" fill="%s"/>%s</svg>\n' % (w, h, w, h, w, h, background, "".join(parts)))


def to_png(svg_text, out_png, width=None):
    tmp = out_png[:-4] + ".svg"
    with open(tmp, "w", encoding="utf-8") as fh:
        fh.write(svg_text)
    cmd = ["rsvg-convert", tmp, "-o", out_png]
    if width:
        cmd[1:1] = ["-w", str(width)]
    subprocess.run(cmd, check=True)
    return out_png


def standard(out_dir):
    c = Composer()
    os.makedirs(out_dir, exist_ok=True)
    made = []
    shots = [("title", "ACT0_Title", 1), ("park", "ACT1", 1), ("beach", "ACT2", 1), ("town", "ACT3", 1),
             ("country", "ACT4", 1)]
    for name, sym, fr in shots:
        if sym in c.lib["symbols"]:
            made.append(to_png(c.screen(sym, fr), os.path.join(out_dir, name + ".png")))
    for name, fr in (("main_title", 20), ("main_park", 30)):
        made.append(to_png(c.screen("MainTimeline", fr, {"Transition": 1}), os.path.join(out_dir, name + ".png")))
    pics = sorted(c.lib["pictures"])
    chars = [p for p in pics if p.split("_")[0] in ("mirou", "cochon", "lapin", "ecureuil", "renard")]
    if chars:
        made.append(to_png(c.sheet([("picture", p, 1) for p in chars], cols=16, scale=1.0),
                           os.path.join(out_dir, "characters.png")))
    # the logo and the opening; the transition growing over the title screen and shrinking
    frames = [("LogoClip", fr, None) for fr in (1, 10, 14, 26, 37, 58, 64, 70, 84, 109)]
    frames += [("OpeningRun", fr, None) for fr in (1, 4, 7, 10)]
    made.append(to_png(c.strip(frames), os.path.join(out_dir, "logo_opening.png")))
    frames = [("MainTimeline", 20, {"Transition": fr}) for fr in (1, 4, 8, 11, 15, 18, 22, 26, 29, 30)]
    made.append(to_png(c.strip(frames), os.path.join(out_dir, "transition.png")))
    return made


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else "/tmp/romp-preview"
    if len(argv) <= 2:
        for p in standard(out_dir):
            print(p)
        return
    c = Composer()
    os.makedirs(out_dir, exist_ok=True)
    for wanted in argv[2:]:
        m = re.match(r"^([\w]+)(?::(\d+))?$", wanted)
        sym, fr = m.group(1), int(m.group(2) or 1)
        print(to_png(c.screen(sym, fr), os.path.join(out_dir, "%s_%d.png" % (sym, fr))))


if __name__ == "__main__":
    main(sys.argv)
