"""The library against what the toy's classes declare of it (contract.py: frame counts, labels
on their frames, instance names), the screens' layout, and the rules every picture keeps.
build.py refuses to write a library that breaks them, and `python3 tools/art/check.py`
checks the files on disk."""
import json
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
