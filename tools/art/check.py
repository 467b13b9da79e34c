"""What the toy's code expects of the artwork: symbols, frame counts, labels on their frames,
instance names; and the rules every picture keeps. build.py refuses to write a library that
breaks them, and `python3 tools/art/check.py` checks the files on disk."""
import json
import os
import re
import sys

CHARACTER_LABELS = {"Normal": 1, "NoVisible": 10, "Waiting": 20, "Draging": 37, "Dropped": 55, "Wet": 68,
                    "Swimming": 96, "Sleeping": 153}
CHARACTER_ENDS = {"PersoCochon": 225, "PersoEcureuil": 225, "PersoLapin": 235, "PersoMirou": 230, "PersoRenard": 220}
CHARACTER_NAMES = {"PersoMirou": "Mirou", "PersoCochon": "Cochon", "PersoLapin": "Lapin",
                   "PersoEcureuil": "Ecureuil", "PersoRenard": "Renard"}

# symbol: (frames, labels, {instance: (symbol, from, to)})
EXPECTED = {
    "MainTimeline": (60, {"Opening": 11, "Title": 20, "ACT1": 30, "ACT2": 40, "ACT3": 50, "ACT4": 60}, {
        "logoClip": ("LogoClip", 1, 10), "Opening": ("OpeningRun", 11, 19), "ACT0": ("ACT0_Title", 20, 29),
        "ACT1": ("ACT1", 30, 39), "ACT2": ("ACT2", 40, 49), "ACT3": ("ACT3", 50, 59), "ACT4": ("ACT4", 60, 60),
        "Musique": ("BT_Musique", 20, 60), "Transition": ("Transition", 20, 60)}),
    "LogoClip": (109, {}, {}),
    "OpeningRun": (10, {}, {}),
    "Transition": (30, {}, {}),
    "ACT0_Title": (1, {}, dict({"BT_ACT%d" % n: ("Panneau_ACT%d" % n, 1, 1) for n in range(1, 5)},
                               Titre=("Titre", 1, 1), Mirou=("PersoMirou", 1, 1))),
    "Titre": (1, {}, {"Titre": ("Titre_Word", 1, 1)}),
    "BT_Home": (1, {}, {}),
    "BT_Musique": (1, {}, {"Note": ("Note", 1, 1)}),
    "Note": (19, {"ON": 1, "OFF": 10}, {}),
    "FX_Zzz": (40, {}, {}),
}
for _n in range(1, 5):
    EXPECTED["Panneau_ACT%d" % _n] = (1, {}, {"Panneau": (None, 1, 1)})
    EXPECTED["ACT%d" % _n] = (None, {}, dict({i: (s, 1, None) for s, i in CHARACTER_NAMES.items()},
                                              BT_Home=("BT_Home", 1, None)))
for _s, _end in CHARACTER_ENDS.items():
    EXPECTED[_s] = (_end, CHARACTER_LABELS, {})

MAX_SVG_BYTES = 24000
SVG_HEAD = re.compile(r'<svg [^>]*width="([\d.]+)" height="([\d.]+)" viewBox="0 0 ([\d.]+) ([\d.]+)"')


def _symbols(lib):
    """name -> {"frames", "labels", "layers"} from a Library or a loaded library.json."""
    if hasattr(lib, "symbols") and not isinstance(lib, dict):
        return {n: s.json() for n, s in lib.symbols.items()}
    return lib["symbols"]


def problems(lib, svg_texts=None, pictures=None):
    syms = _symbols(lib)
    if pictures is None:
        pictures = lib.pictures
    if svg_texts is None:
        svg_texts = lib.svg
    out = []
    for name, (frames, labels, children) in EXPECTED.items():
        s = syms.get(name)
        if s is None:
            out.append("symbol %s is missing" % name)
            continue
        if frames is not None and s["frames"] != frames:
            out.append("%s has %d frames, not %d" % (name, s["frames"], frames))
        for label, fr in labels.items():
            if s.get("labels", {}).get(label) != fr:
                out.append("%s: label %s is not on frame %d" % (name, label, fr))
        layers = s.get("layers", [])
        for inst, (sym, a, b) in children.items():
            found = [L for L in layers if L.get("instance") == inst]
            if not found:
                out.append("%s: no child %s" % (name, inst))
                continue
            L = found[0]
            if sym is not None and L.get("symbol") != sym:
                out.append("%s: child %s places %s, not %s" % (name, inst, L.get("symbol"), sym))
            b = s["frames"] if b is None else b
            if (L["from"], L["to"]) != (a, b):
                out.append("%s: child %s spans %d..%d, not %d..%d" % (name, inst, L["from"], L["to"], a, b))
    # the main timeline's transition is its top layer
    main = syms.get("MainTimeline", {}).get("layers", [])
    if main and main[-1].get("instance") != "Transition":
        out.append("MainTimeline: Transition is not the top layer")
    # characters draw nothing on frames 10-19, and every sign's board has its wobble
    for sym in CHARACTER_ENDS:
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
