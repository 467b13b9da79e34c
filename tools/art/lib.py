"""The library builder: pictures, paths and symbols, written as assets/library.json.

    lib = Library()
    lib.add_picture("mirou_idle", doc, origin=(80, 100))
    s = lib.add_symbol("PersoMirou", frames=230, labels={"Normal": 1})
    s.layer(picture="mirou_idle", frm=1, to=9, keys=[key(1, x=0, y=0)])

Frames are numbered from 1. A layer places one instance over frames frm..to; its keys hold
x, y, rotation, scaleX, scaleY, alpha, visible (and z, rotationX, rotationY, path, along,
orient) with a tween towards the next key. Omitted key values carry over from the key before.
"""
import json
import os

TWEENS = ("none", "linear", "easeIn", "easeOut", "easeInOut")
KEY_FIELDS = ("frame", "x", "y", "rotation", "scaleX", "scaleY", "alpha", "visible", "z",
              "rotationX", "rotationY", "path", "along", "orient", "tween")


def _num(v):
    if isinstance(v, bool) or not isinstance(v, (int, float)):
        return v
    r = round(float(v), 3)
    return int(r) if r == int(r) else r


def key(frame, tween=None, **values):
    """A keyframe. tween names how it moves to the next key; values are the placement."""
    k = {"frame": int(frame)}
    for name, v in values.items():
        if name not in KEY_FIELDS:
            raise ValueError("unknown key field %r" % name)
        k[name] = _num(v)
    if tween and tween != "none":
        if tween not in TWEENS:
            raise ValueError("unknown tween %r" % tween)
        k["tween"] = tween
    return k


class Symbol:
    def __init__(self, lib, name, frames, labels, cls=None):
        self.lib, self.name, self.frames = lib, name, int(frames)
        self.labels = dict(labels or {})
        self.cls = cls
        self.layers = []
        for label, fr in self.labels.items():
            if not 1 <= fr <= self.frames:
                raise ValueError("%s: label %s on frame %d outside 1..%d" % (name, label, fr, self.frames))

    def layer(self, instance=None, symbol=None, picture=None, frm=1, to=None, keys=None,
              touchable=True, x=None, y=None, **values):
        """Adds a layer above the others. Without keys, one key at frm holds x, y and values."""
        if (symbol is None) == (picture is None):
            raise ValueError("%s: a layer places a symbol or a picture" % self.name)
        to = self.frames if to is None else to
        if not 1 <= frm <= to <= self.frames:
            raise ValueError("%s: layer %s spans %d..%d outside 1..%d" % (self.name, instance, frm, to, self.frames))
        if keys is None:
            v = dict(values)
            if x is not None:
                v["x"] = x
            if y is not None:
                v["y"] = y
            keys = [key(frm, **v)]
        last = 0
        for k in keys:
            if k["frame"] <= last or not frm <= k["frame"] <= to:
                raise ValueError("%s: layer %s has key on frame %d out of order or span" % (
                    self.name, instance, k["frame"]))
            last = k["frame"]
        L = {}
        if instance:
            L["instance"] = instance
        if symbol is not None:
            L["symbol"] = symbol
        else:
            L["picture"] = picture
        L["from"], L["to"] = frm, to
        if not touchable:
            L["touchable"] = False
        L["keys"] = keys
        self.layers.append(L)
        return L

    def json(self):
        out = {"frames": self.frames}
        if self.cls and self.cls != self.name:
            out["class"] = self.cls
        if self.labels:
            out["labels"] = dict(sorted(self.labels.items(), key=lambda kv: kv[1]))
        if self.layers:
            out["layers"] = self.layers
        return out


class Library:
    def __init__(self, stage=(1024, 768, 30, "#8FD3F4"), root="MainTimeline"):
        self.stage = {"width": stage[0], "height": stage[1], "fps": stage[2], "color": stage[3]}
        self.root = root
        self.pictures = {}   # id -> entry
        self.svg = {}        # id -> SVG text
        self.paths = {}
        self.symbols = {}

    def add_picture(self, pid, doc, origin=(0, 0)):
        """Adds a picture from a svg.Doc; origin is its registration point in its own pixels."""
        if pid in self.pictures:
            raise ValueError("picture %s added twice" % pid)
        self.pictures[pid] = {"file": "pictures/%s.svg" % pid, "width": _num(doc.w), "height": _num(doc.h),
                              "originX": _num(origin[0]), "originY": _num(origin[1])}
        self.svg[pid] = doc.text()
        return pid

    def add_path(self, pid, points, closed=False):
        self.paths[pid] = {"points": [[_num(x), _num(y)] for x, y in points], "closed": closed}
        return pid

    def add_symbol(self, name, frames=1, labels=None, cls=None):
        """cls names the registered class the symbol is made as, when it is not its own name."""
        if name in self.symbols:
            raise ValueError("symbol %s added twice" % name)
        s = Symbol(self, name, frames, labels, cls)
        self.symbols[name] = s
        return s

    def problems(self):
        """Dangling references: what the loader would reject."""
        out = []
        if self.root not in self.symbols:
            out.append("root symbol %s is missing" % self.root)
        for s in self.symbols.values():
            for L in s.layers:
                if "symbol" in L and L["symbol"] not in self.symbols:
                    out.append("%s: layer %s places unknown symbol %s" % (s.name, L.get("instance"), L["symbol"]))
                if "picture" in L and L["picture"] not in self.pictures:
                    out.append("%s: layer %s places unknown picture %s" % (s.name, L.get("instance"), L["picture"]))
                for k in L["keys"]:
                    if "path" in k and k["path"] not in self.paths:
                        out.append("%s: layer %s follows unknown path %s" % (s.name, L.get("instance"), k["path"]))
        return out

    def json_text(self):
        """The library as JSON: one picture, path or layer per line, so diffs stay readable."""
        d = lambda v: json.dumps(v, separators=(", ", ": "))
        lines = ['{', '  "format": "romp-library/1",', '  "stage": %s,' % d(self.stage),
                 '  "root": %s,' % d(self.root), '  "pictures": {']
        ids = sorted(self.pictures)
        for i, pid in enumerate(ids):
            lines.append('    %s: %s%s' % (d(pid), d(self.pictures[pid]), "," if i + 1 < len(ids) else ""))
        lines.append('  },')
        lines.append('  "paths": {')
        ids = sorted(self.paths)
        for i, pid in enumerate(ids):
            lines.append('    %s: %s%s' % (d(pid), d(self.paths[pid]), "," if i + 1 < len(ids) else ""))
        lines.append('  },')
        lines.append('  "symbols": {')
        names = sorted(self.symbols)
        for i, name in enumerate(names):
            s = self.symbols[name].json()
            head = {k: v for k, v in s.items() if k != "layers"}
            layers = s.get("layers", [])
            text = '    %s: {%s' % (d(name), d(head)[1:-1])
            if layers:
                text += ', "layers": [\n' + ",\n".join("      " + d(L) for L in layers) + "]"
            text += "}" + ("," if i + 1 < len(names) else "")
            lines.append(text)
        lines.append('  }')
        lines.append('}')
        return "\n".join(lines) + "\n"

    def write(self, assets_dir, clean=False):
        """Writes library.json and the pictures; returns the picture files found but not made."""
        problems = self.problems()
        if problems:
            raise ValueError("library has dangling references:\n  " + "\n  ".join(problems))
        pic_dir = os.path.join(assets_dir, "pictures")
        os.makedirs(pic_dir, exist_ok=True)
        for pid, text in self.svg.items():
            path = os.path.join(pic_dir, pid + ".svg")
            old = None
            if os.path.exists(path):
                with open(path, encoding="utf-8") as fh:
                    old = fh.read()
            if old != text:
                with open(path, "w", encoding="utf-8", newline="\n") as fh:
                    fh.write(text)
        with open(os.path.join(assets_dir, "library.json"), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(self.json_text())
        stale = sorted(n for n in os.listdir(pic_dir) if n.endswith(".svg") and n[:-4] not in self.svg)
        if clean:
            for n in stale:
                os.remove(os.path.join(pic_dir, n))
        return stale
